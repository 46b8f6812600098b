#!/usr/bin/env bash
# End to end, stores as a seller keeps them: the real program under Xvfb against the simulator.
# 1. `--store 店铺甲`: the Business Advisor login through the login window's page, confirmed; the program
#    is ended by SIGTERM, as a session's logout ends it.
# 2. `--store 店铺甲` again: the kept login is confirmed at the start without a click (the simulator sees
#    the home page asked for), and a search runs at once.
# 3. The windows of 店铺甲 and 店铺乙 (two program instances) side by side, 店铺甲 searching: a screenshot.
# The stores' folders are the user's own (mode 0700).
# usage: stores.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4
. "$(dirname "$0")/start_sim.sh"
export YANZHOU_PAUSE_SCALE=0
helpers="$(dirname "$0")/sim_log.sh"
. "$helpers"

shot="$artifacts/two_stores.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 2700x1000x24" bash -c '
  set -e
  . "$4"
  "$1" --store 店铺甲 & app=$!
  trap "kill $app 2>/dev/null || true" EXIT
  wait_for /1/ruanjian.html 2 && sleep 6
  log_in_business_advisor seller_a 1
  kill -TERM $app; wait $app || true

  "$1" --store 店铺甲 & app=$!
  wait_for /1/ruanjian.html 4
  wait_for /portal/home.htm 2 && sleep 2   # the kept login, confirmed quietly
  click 131 95
  click 182 251                     # 编辑框2
  xdotool type --delay 30 dress
  click 359 251                     # 搜索: no login asked for
  wait_for /searchword/relatedWord.json 1 && sleep 2

  before=$(xdotool search --name "工具箱" | sort)   # the windows of 店铺甲
  "$1" --store 店铺乙 & other=$!
  trap "kill $app $other 2>/dev/null || true" EXIT
  wait_for /1/ruanjian.html 6 && sleep 6
  for w in $(xdotool search --name "工具箱"); do      # 店铺乙 beside it
    echo "$before" | grep -qx "$w" || xdotool windowmove "$w" 1360 50
  done
  sleep 2
  "$2" "$3"
  kill -0 $app; kill -0 $other
  kill -TERM $app $other; wait $app $other || true
' _ "$program" "$screenshot" "$shot" "$helpers"

stores="$XDG_DATA_HOME/yanzhou/stores"
modes=$(stat -c %a "$stores" "$stores"/store-* | sort -u | tr '\n' ' ')
names=$(grep -c '^name=' "$stores/stores.ini")
homes=$(received /portal/home.htm) searches=$(received /searchword/relatedWord.json)
size=$(stat -c %s "$shot")
echo "folder modes: $modes; stores: $names; home page asked $homes times; searches: $searches; screenshot $size bytes"
[ "$modes" = "700 " ] && [ "$names" -eq 2 ] && [ "$homes" -ge 2 ] && [ "$searches" -ge 1 ] && [ "$size" -gt 40000 ]
