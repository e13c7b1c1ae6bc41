#!/usr/bin/env bash
# Frames per second of the windowed game at 540x960 for each render-quality level, under a virtual X display
# (Mesa's software renderer, so the figures are a floor for real GPUs). Goal: 60 fps or more at quality 2.
#
#   bench/render_fps.sh [GEARDASH] [FRAMES]     default: build/release/geardash (else build/debug), 300 frames
#
# Each level runs the game to 12 s of game time (the first level's start screen) without drawing, then draws
# FRAMES frames on simulated clocks and reports the rate.
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-}
if [ -z "$exe" ]; then
  for candidate in build/release/geardash build/debug/geardash; do
    [ -x "$candidate" ] && exe=$candidate && break
  done
fi
[ -n "$exe" ] && [ -x "$exe" ] || { echo "render_fps: no geardash binary; build one first (make build-release)" >&2; exit 1; }
frames=${2:-300}
command -v xvfb-run >/dev/null || { echo "render_fps: xvfb-run is missing (scripts/install-deps installs xvfb)" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for q in 0 1 2 3 4; do
  xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" --bench-frames "$frames" --at 12 --quality "$q" --window 540x960 \
    --data-dir "$data/q$q" --log-level error 2>/dev/null | grep '^geardash: quality'
done
