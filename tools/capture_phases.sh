#!/usr/bin/env bash
# Captures the flight at the jump positions 1 to 9, and once inside the
# shadow phase, into docs/images/ for the README. Needs a built demo
# (scripts/demo or scripts/test made it), xdotool and ImageMagick; starts a
# virtual X server when no display is given.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
cd "$HALVORIN_ROOT"
[ -n "${DISPLAY:-}" ] || halvorin_start_xvfb

out=docs/images
mkdir -p "$out"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null ./build/halvorin >/dev/null 2>&1 &
demo=$!
trap 'kill $demo 2>/dev/null; kill "${HALVORIN_XVFB_PID:-}" 2>/dev/null' EXIT

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^Halvorin$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "The demo's window did not appear" >&2; exit 1; }
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
xdotool key p  # hold the clock
for digit in 1 2 3 4 5 6 7 8 9; do
  xdotool key "$digit"
  sleep 2
  # Through PNG: ImageMagick writes the screen's JPEG in grey otherwise.
  import -window root png:- | convert png:- -resize 800x -quality 88 "$out/position_$digit.jpg"
done
# Inside the shadow phase: from 89 the clock runs for about three units.
xdotool key 7 p
sleep 6
xdotool key p
sleep 1
import -window root png:- | convert png:- -resize 800x -quality 88 "$out/shadow_phase.jpg"
xdotool key Escape
echo "Wrote $out/position_1.jpg .. position_9.jpg and shadow_phase.jpg"
