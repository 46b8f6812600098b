#!/usr/bin/env bash
# End to end, the keyword history as a seller meets it: the real program under Xvfb against the simulator,
# two market searches on two collection days (two starts of the program, the simulator's figures changed in
# between), then Ctrl+H on a row of the table opens 关键词历史 on that word: its trend over the two days,
# kept as a screenshot with the change of the last run. The database holds both runs.
# usage: history.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4
. "$(dirname "$0")/start_sim.sh"
export YANZHOU_PAUSE_SCALE=0

helpers="$(dirname "$0")/sim_log.sh"
. "$helpers"
shot="$artifacts/keyword_history.png"
rm -f "$shot"
# One start of the program on collection day $5: the login by the form, a search of two keywords, and with
# $6 set, Ctrl+H on the table's first row and a screenshot.
session='
  set -e
  . "$4"
  start_program "$1"
  log_in_business_advisor seller "$5"
  click 182 251                     # 编辑框2
  xdotool key ctrl+a; xdotool type --delay 30 dress; xdotool key Return; xdotool type --delay 30 skirt
  click 359 251                     # 搜索
  wait_for /searchword/relatedWord.json "$6" && sleep 3
  if [ -n "$7" ]; then
    click 300 366                   # the first row
    xdotool key ctrl+h; sleep 4     # 关键词历史 on its word
    "$2" "$3"
    click 398 195 2                 # its tab 最近一次变化
    "$2" "${3%.png}_changes.png"
  fi
  kill "$app"; wait "$app" 2>/dev/null || true
'
sim_control config '{"record_counts": {"dress": 6, "skirt": 6}}'
YANZHOU_COLLECTION_DAY=2026-12-01 xvfb-run -a -s "-screen 0 1400x900x24" bash -c "$session" _ \
  "$program" "$screenshot" "$shot" "$helpers" 1 2 ""
sim_control config '{"figure_seed": 2}'
YANZHOU_COLLECTION_DAY=2026-12-02 xvfb-run -a -s "-screen 0 1400x900x24" bash -c "$session" _ \
  "$program" "$screenshot" "$shot" "$helpers" 2 4 shot

database="$XDG_DATA_HOME/yanzhou/history.sqlite3"
runs=$(/usr/bin/python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(
  'select count(distinct day) from run').fetchone()[0])" "$database")
size=$(stat -c %s "$shot") changes_size=$(stat -c %s "${shot%.png}_changes.png")
echo "collection days in the history: $runs, screenshots $shot ($size bytes), changes ($changes_size bytes)"
[ "$runs" -eq 2 ] && [ "$size" -gt 20000 ] && [ "$changes_size" -gt 20000 ]
