#!/bin/bash
# Writes docs/screenshots/contact-sheet.png: every screen of a first start and of a returning player at 390 x 844
# (9:19.5), drawn by the GL backend under Xvfb from the current build, as the layout check walks them.
#
#   tools/contact-sheet.sh [BUILD_DIR]    # default build/debug; builds test_render there first
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug}
cmake --build "$build" --target test_render -j "${JOBS:-4}"
out=$root/docs/screenshots/contact-sheet.png
GD_LAYOUT_SHEET=$out ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
  "$build/test_render" --gtest_filter='LayoutContactSheet.*'
echo "wrote $out"
