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

# Parallel jobs of the builds and test runs: all processors unless
# HALVORIN_JOBS says otherwise.
halvorin_jobs() {
  echo "${HALVORIN_JOBS:-$(nproc)}"
}

# Configures and builds a preset (default: "default"), each in its own folder.
halvorin_build() {
  local preset=${1:-default}
  cd "$HALVORIN_ROOT"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$(halvorin_jobs)"
}

# The fuzz targets: a second build with clang's libFuzzer and the sanitizers.
halvorin_has_fuzzers() {
  compgen -G "$HALVORIN_ROOT/tests/fuzz/*.cmake" >/dev/null
}

halvorin_build_fuzzers() {
  halvorin_build fuzz
}

# The GL driver's libraries that the sanitizer run keeps loaded to the end of
# each test program (through LD_PRELOAD), so that LeakSanitizer names their
# frames: Mesa's GLX vendor library and its software driver.
halvorin_gl_driver_libraries() {
  local glx dri
  glx=$(/sbin/ldconfig -p | awk '/libGLX_mesa\.so\.0 /{print $NF; exit}')
  dri=$(find /usr/lib /usr/lib64 -path '*/dri/swrast_dri.so' 2>/dev/null | head -n 1)
  echo $glx $dri
}

HALVORIN_XVFB_PIDS=()

# Starts Xvfb with a screen of the given size (1280x1024 unless told) on a
# free display number and sets HALVORIN_XVFB_DISPLAY; the servers end with
# the calling script.
halvorin_new_xvfb() {
  local size=${1:-1280x1024} n i pid
  for n in $(seq 90 250); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 1 100); do
      if DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        HALVORIN_XVFB_PIDS+=("$pid")
        trap 'kill "${HALVORIN_XVFB_PIDS[@]}" 2>/dev/null' EXIT
        HALVORIN_XVFB_DISPLAY=":$n"
        return 0
      fi
      # Another server took the number first: try the next one.
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
  done
  echo "Could not start a virtual X server (Xvfb)" >&2
  return 1
}

# Starts Xvfb as above and exports DISPLAY.
halvorin_start_xvfb() {
  halvorin_new_xvfb "$@"
  export DISPLAY=$HALVORIN_XVFB_DISPLAY
}
