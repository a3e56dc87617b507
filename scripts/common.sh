# Shared by scripts/demo and scripts/test: installs what is missing from
# Debian's packages, configures and builds, and starts a virtual X server when
# there is no display. Sourced, not run.

HALVORIN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building, running and testing the demo needs on a fresh Debian machine.
HALVORIN_PACKAGES=(
  cmake g++ make pkg-config
  libgl1-mesa-dri libglu1-mesa-dev freeglut3-dev libglew-dev libdevil-dev
  libtinyobjloader-dev glslang-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
  libsdl2-dev libmpg123-dev
  xvfb xauth x11-utils xdotool imagemagick
)

halvorin_install_packages() {
  local missing=() p
  for p in "${HALVORIN_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=sudo
    else
      echo "These Debian packages are missing and installing them needs root or sudo: ${missing[*]}" >&2
      return 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 "${missing[@]}"
}

halvorin_build() {
  cd "$HALVORIN_ROOT"
  cmake --preset default >/dev/null
  cmake --build --preset default -j"$(nproc)"
}

# The fuzz targets: a second build with clang's libFuzzer and the sanitizers.
halvorin_has_fuzzers() {
  compgen -G "$HALVORIN_ROOT/tests/fuzz/*.cmake" >/dev/null
}

halvorin_build_fuzzers() {
  cd "$HALVORIN_ROOT"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j"$(nproc)"
}

# Starts Xvfb on a free display number and exports DISPLAY; the server ends
# with the calling script.
halvorin_start_xvfb() {
  local n i
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    HALVORIN_XVFB_PID=$!
    for i in $(seq 1 100); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        trap 'kill "$HALVORIN_XVFB_PID" 2>/dev/null' EXIT
        export DISPLAY=":$n"
        return 0
      fi
      # Another server took the number first: try the next one.
      kill -0 "$HALVORIN_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    kill "$HALVORIN_XVFB_PID" 2>/dev/null || true
  done
  echo "Could not start a virtual X server (Xvfb)" >&2
  return 1
}
