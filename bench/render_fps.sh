#!/usr/bin/env bash
# Frames per second of the windowed game at 540x960 for each render-quality level, under a virtual X display
# (Mesa's software renderer, so the figures are a floor for real GPUs). Goal: 60 fps or more at quality 2.
#
#   bench/render_fps.sh [GEARDASH] [FRAMES] [SCENES]
#     GEARDASH  default: build/release/geardash (else build/debug/geardash)
#     FRAMES    frames drawn per measurement, default 300 (5 s of game time)
#     SCENES    any of "start run race", default "run race"
#
# Each measurement runs the first level of seed 1 without drawing up to the scene's moment, then draws FRAMES
# frames on simulated clocks and reports the rate:
#   start  the start screen at 8 s, nobody playing
#   run    the run from 9 s on (to the finish platform), played by the bot
#   race   the race from 28 s on (just after the countdown), played by the bot
# The record is one past the tutorial, so the level starts at once.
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
scenes=${3:-run race}
command -v xvfb-run >/dev/null || { echo "render_fps: xvfb-run is missing (scripts/install-deps installs xvfb)" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
for scene in $scenes; do
  case $scene in
    start) args=(--at 8) ;;
    run) args=(--at 9 --bot --bot-skill 0.5) ;;
    race) args=(--at 28 --bot --bot-skill 0.5) ;;
    *) echo "render_fps: unknown scene \"$scene\" (start, run or race)" >&2; exit 2 ;;
  esac
  for q in 0 1 2 3 4; do
    dir="$data/$scene-q$q"
    mkdir -p "$dir"
    echo '{"player_data":"{\"tutorialCompleted\":true,\"isPerformanceMeasured\":true}"}' >"$dir/prefs.json"
    line=$(xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" --bench-frames "$frames" "${args[@]}" --quality "$q" \
      --window 540x960 --data-dir "$dir" --log-level error 2>/dev/null | grep '^geardash: quality') ||
      { echo "render_fps: $scene at quality $q drew nothing" >&2; exit 1; }
    echo "$scene: ${line#geardash: }"
  done
done
