#!/usr/bin/env bash
# End to end, a slider check handed to the seller: the real program under Xvfb against the simulator. The
# market service answers a search with its risk control's check (until it is passed); the run pauses and
# the login window comes up on the check page the answer names. The seller passes it there (the page's
# form), confirms the login there (the window closes) and chooses 执行操作 › 继续 in the table's menu: the same keyword is asked again
# and its rows come. Screenshots of the check page and of the table after it.
# usage: slider.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4
. "$(dirname "$0")/start_sim.sh"
export YANZHOU_PAUSE_SCALE=0
helpers="$(dirname "$0")/sim_log.sh"
. "$helpers"
sim_control config '{"faults": [{"kind": "captcha", "endpoint": "/searchword/relatedWord.json", "count": -1}]}'

shot="$artifacts/slider_check.png"
rm -f "$shot" "${shot%.png}_after.png"
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -e
  . "$4"
  start_program "$1"
  log_in_business_advisor seller 1
  click 182 251                     # 编辑框2
  xdotool type --delay 30 dress
  click 359 251                     # 搜索: the check instead of the reply
  wait_for /searchword/relatedWord.json 1
  wait_for /punish 1 && sleep 8     # the login window shows the check page
  "$2" "$3"
  click 600 250                     # the page: 完成验证
  wait_for /punish 2 && sleep 2
  click 486 422                     # 确认登录以后点我: the login window closes
  wait_for /portal/home.htm 2 && sleep 2
  click 686 438                     # OK on 登录成功
  xdotool mousemove 400 450 click 3; sleep 1   # the table menu
  xdotool key Down Down Down Down Right Down Return   # 执行操作 › 继续
  wait_for /searchword/relatedWord.json 2 && sleep 3
  "$2" "${3%.png}_after.png"
' _ "$program" "$screenshot" "$shot" "$helpers"

asked=$(sim_control log | /usr/bin/python3 -c "
import json, sys
print(sum(1 for r in json.load(sys.stdin)['requests']
          if r['path'] == '/searchword/relatedWord.json' and 'keyword=%64%72%65%73%73&' in r['query']))")
echo "the keyword asked $asked times; screenshots $(stat -c %s "$shot") and $(stat -c %s "${shot%.png}_after.png") bytes"
[ "$asked" -eq 2 ] && [ "$(stat -c %s "$shot")" -gt 20000 ]
