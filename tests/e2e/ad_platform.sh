#!/usr/bin/env bash
# End to end, as a seller works on the advertising platform: the real program under Xvfb against the
# simulator. The page 登陆直通车 logs in by the platform's form (typed with xdotool), 登录成功点我
# confirms it, and the three collectors run on two bid words each; their tables are kept as screenshots.
# usage: ad_platform.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4
. "$(dirname "$0")/start_sim.sh"
export YANZHOU_PAUSE_SCALE=0
helpers="$(dirname "$0")/sim_log.sh"
. "$helpers"

shots=("$artifacts/ad_related_words.png" "$artifacts/ad_network_perspective.png" "$artifacts/ad_area_perspective.png")
rm -f "${shots[@]}"
# Screen positions: the window stands where its layout puts it (50, 50) on a display without a window
# manager; the controls are where the window model places them.
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -e
  . "$3"
  start_program "$1"
  two_words() { xdotool type --delay 30 dress; xdotool key Return; xdotool type --delay 30 skirt; }
  click 251 94                      # the banner: 直通车
  click 494 192                     # the page 登陆直通车, its browser on the platform login page
  wait_for / 1 && sleep 3
  click 647 505                     # 账号
  xdotool type --delay 30 seller; xdotool key Tab; xdotool type --delay 30 secret; xdotool key Return
  wait_for /login 1 && sleep 3      # the form was sent; the browser keeps the session cookies
  click 657 770                     # 登录成功点我
  wait_for /bpenv/getLoginUserInfo.htm 1 && sleep 2
  click 687 438                     # OK on 登录成功
  click 392 192                     # the page 直通车关键词获取
  click 204 263; two_words          # its bid words
  click 421 262                     # 开始查询
  wait_for /report/getRelatedBidwordList.htm 2 && sleep 3
  "$2" "$4"
  click 182 192                     # the page 关键词批量查询
  click 204 257; two_words
  click 420 257                     # 开始查询: two requests per word
  wait_for /report/getNetworkPerspective.htm 4 && sleep 3
  "$2" "$5"
  click 92 192                      # the page 地域透视
  click 204 257; two_words
  click 420 257                     # 开始查询
  wait_for /report/getAreaPerspective.htm 2 && sleep 3
  "$2" "$6"
' _ "$program" "$screenshot" "$helpers" "${shots[@]}"

echo "logins by the form: $(received /login), user info: $(received /bpenv/getLoginUserInfo.htm)"
related=$(received /report/getRelatedBidwordList.htm)
network=$(received /report/getNetworkPerspective.htm)
area=$(received /report/getAreaPerspective.htm)
echo "reports: related words $related, network $network, area $area"
[ "$related" -eq 2 ] && [ "$network" -eq 4 ] && [ "$area" -eq 2 ]
for shot in "${shots[@]}"; do
  size=$(stat -c %s "$shot")
  echo "screenshot $shot ($size bytes)"
  [ "$size" -gt 20000 ]
done
