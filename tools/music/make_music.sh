#!/usr/bin/env bash
# Makes the demo's music track and the sound system's test tracks: synthesised
# by orvanthe.cpp, encoded by lame (Debian package "lame"). The same bytes
# every run. Run from anywhere; writes into the repository.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v lame >/dev/null || { echo "lame is needed: apt-get install lame" >&2; exit 1; }
g++ -std=c++17 -O2 -Wall -Wextra -o "$work/orvanthe" "$here/orvanthe.cpp"

# Constant bit rate; lame's tag carries the encoder delay and padding, so a
# gapless decoder gives back exactly the samples encoded and the loop closes.
encode() { lame --quiet --cbr -b "$1" -q 2 --noreplaygain "$2" "$3"; }

mkdir -p "$root/data/music" "$root/tests/fixtures/sound"
"$work/orvanthe" track "$work/track.wav"
encode 128 "$work/track.wav" "$root/data/music/Orvanthe.mp3"
"$work/orvanthe" stereo "$work/stereo.wav"
encode 128 "$work/stereo.wav" "$root/tests/fixtures/sound/loop_stereo.mp3"
"$work/orvanthe" mono "$work/mono.wav"
encode 48 "$work/mono.wav" "$root/tests/fixtures/sound/loop_mono_32k.mp3"
