#!/usr/bin/env bash
# End to end, as a seller works: the real program under Xvfb against the simulator. The embedded browser
# logs in on the simulator's Business Advisor login page by its form (typed with xdotool), the login is
# confirmed, two keywords are searched, and the filled market table is kept as a screenshot.
# usage: market.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4
. "$(dirname "$0")/start_sim.sh"
export YANZHOU_PAUSE_SCALE=0

helpers="$(dirname "$0")/sim_log.sh"
. "$helpers"

shot="$artifacts/market_table.png"
rm -f "$shot"
# Screen positions: the window stands where its layout puts it (50, 50) on a display without a window
# manager; the controls are where the window model places them.
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -e
  . "$4"
  start_program "$1"
  log_in_business_advisor seller 1
  click 182 251                     # 编辑框2
  xdotool type --delay 30 dress; xdotool key Return; xdotool type --delay 30 skirt
  click 359 251                     # 搜索
  wait_for /searchword/relatedWord.json 2 && sleep 3
  "$2" "$3"
' _ "$program" "$screenshot" "$shot" "$helpers"

logins=$(received /login)
searches=$(received /searchword/relatedWord.json)
echo "logins by the form: $logins, market requests: $searches"
size=$(stat -c %s "$shot")
echo "screenshot $shot ($size bytes)"
[ "$logins" -ge 1 ] && [ "$searches" -eq 2 ] && [ "$size" -gt 20000 ]
