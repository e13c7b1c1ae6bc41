#!/bin/bash
# The bot at full skill plays every authored level at the frame rates phones have and under browser-like jitter:
# one line per frame profile with the levels won, the most attempts one level took, restarts and errors.
#   bench/frame_rates.sh [path/to/geardash] [seed]
set -euo pipefail
geardash=${1:-build/release/geardash}
seed=${2:-1}
levels=15  # the authored levels
record='{"tutorialCompleted":true,"isPerformanceMeasured":true}'
printf '%-22s %6s %6s %9s %9s %7s %8s\n' profile won lost attempts restarts errors seconds
for profile in "--fps 24" "--fps 30" "--fps 60" "--fps 90" "--fps 120" "--fps 144" "--frame-times jitter:8-50"; do
  dir=$(mktemp -d)
  printf '{"player_data":%s}' "$(printf '%s' "$record" | python3 -c 'import json,sys; print(json.dumps(sys.stdin.read()))')" \
    > "$dir/prefs.json"
  start=$(date +%s.%N)
  "$geardash" --headless --bot --seed "$seed" --log-level silent --data-dir "$dir" $profile \
    --levels $((3 * levels)) --until-level $levels --summary "$dir/summary.json"
  end=$(date +%s.%N)
  python3 - "$dir/summary.json" "$profile" "$start" "$end" <<'PY'
import json, sys
s = json.load(open(sys.argv[1]))
label = sys.argv[2].replace('--frame-times ', '')
label = label.replace('--fps ', '') + ' fps' if label.startswith('--fps') else label
print('%-22s %6d %6d %9d %9d %7d %8.1f' % (label,
      s['won'], s['lost'], s['mostAttempts'], s['restarts'], s['errors'], float(sys.argv[4]) - float(sys.argv[3])))
PY
  rm -rf "$dir"
done
