#!/bin/bash
# Writes a contact sheet: every screen of a first start and of a returning player at 390 x 844 (9:19.5), drawn by
# the GL backend under Xvfb from the current build, as the layout check walks them.
#
#   tools/contact-sheet.sh [BUILD_DIR] [OUT.png]   # default build/debug and docs/screenshots/contact-sheet.png;
#                                                  # builds test_render in BUILD_DIR first
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug}
out=${2:-$root/docs/screenshots/contact-sheet.png}
mkdir -p "$(dirname "$out")"
cmake --build "$build" --target test_render -j "${JOBS:-4}"
GD_LAYOUT_SHEET=$out ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
  "$build/test_render" --gtest_filter='LayoutContactSheet.*'
echo "wrote $out"
