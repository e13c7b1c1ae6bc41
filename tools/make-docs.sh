#!/bin/bash
# Remakes what docs/ holds that a build draws or writes: the five screenshots and the contact sheet
# (docs/screenshots), the browser's picture (docs/web-screenshot.png, from the last make test-web), the sample
# balance report (docs/report/report.html) and the tuning table of docs/content.md; then records in
# docs/generated.md which commit made them. `make docs` runs it on the debug build (the report on the release build).
#
#   tools/make-docs.sh [BUILD_DIR]    # default build/debug
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/debug}
cd "$root"
commit=$(git rev-parse --short HEAD)
git diff --quiet HEAD -- src assets tools tests || commit="$commit with uncommitted changes"

echo "make-docs: screenshots (docs/screenshots)"
cmake --build "$build" --target test_render geardash -j "${JOBS:-4}" >/dev/null
GD_KEEP_SCREENSHOTS=$root/docs/screenshots ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=0 \
  "$build/test_render" --gtest_filter='Screenshot.OneLevelFromStartToEndScreenGivesFiveDifferentPictures' >/dev/null
tools/contact-sheet.sh "$build" >/dev/null

if [ -f build/web/web-screenshot.png ]; then
  echo "make-docs: the browser's picture (from the last make test-web)"
  cp build/web/web-screenshot.png docs/web-screenshot.png
else
  echo "make-docs: no build/web/web-screenshot.png (run make test-web first); docs/web-screenshot.png is left as it is"
fi

echo "make-docs: the tuning table (docs/content.md)"
python3 - <<'PY'
import subprocess, sys, tempfile
with tempfile.TemporaryDirectory() as tmp:
    table = subprocess.run([sys.executable, "tools/content/make_content.py", "--report", "--out", tmp],
                           capture_output=True, text=True, check=True).stdout
doc = open("docs/content.md").read()
start = doc.index("| level | lenght |")
end = doc.index("\n\n", start) + 1
open("docs/content.md", "w").write(doc[:start] + table + doc[end:])
PY

echo "make-docs: the sample balance report (make report, docs/report/report.html)"
make --no-print-directory report >/dev/null
cp build/report/report.html docs/report/report.html

cat > docs/generated.md <<MD
# What make docs made

\`make docs\` (tools/make-docs.sh) last remade these from commit $commit, on $(date -u +%Y-%m-%d):

- \`docs/screenshots/start.png\`, \`run.png\`, \`result-platform.png\`, \`race.png\`, \`end-screen.png\` and
  \`contact-sheet.png\` (docs/screenshots/README.md says how each is taken)
- \`docs/web-screenshot.png\`: the browser test's picture of the run, copied from the last \`make test-web\`
- \`docs/report/report.html\`: \`make report\` on the release build
- the tuning table of \`docs/content.md\` (\`make test\` checks that one is current)

The "before" pictures of docs/screenshots come from commit 5ac0627 and are not remade.
MD
echo "make-docs: done; see git status for what changed"
