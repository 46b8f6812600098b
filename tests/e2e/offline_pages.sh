#!/usr/bin/env bash
# End to end, the two offline analyses as a seller runs them: the real program under Xvfb merges the
# folder of store keyword reports (chosen in the folder dialog by typing its path) and imports an order
# file (the file dialog); both pages are kept as screenshots.
# usage: offline_pages.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR FIXTURES_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4 fixtures=$5
. "$(dirname "$0")/start_sim.sh"
helpers="$(dirname "$0")/sim_log.sh"
. "$helpers"

shots=("$artifacts/integration_table.png" "$artifacts/order_statistics.png")
rm -f "${shots[@]}"
# Screen positions: the window stands where its layout puts it (50, 50) on a display without a window
# manager; the dialogs open with their path field focused.
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  set -e
  . "$3"
  start_program "$1"
  click 131 95                      # the banner: 关键词
  click 239 192                     # the page 宝贝关键词整合
  click 143 258 2                   # 选择文件夹并整合数据: the folder dialog
  xdotool type --delay 10 "$4/reports"; xdotool key Return
  sleep 5                           # merged; the message names the unreadable file of the fixtures
  "$2" "$5"
  click 760 447                     # OK on the message
  click 372 94                      # the banner: 数据计算器
  click 143 267 2                   # 导入并整合: the file dialog
  xdotool type --delay 10 "$4/orders-gbk.csv"; xdotool key Return
  sleep 4
  "$2" "$6"
' _ "$program" "$screenshot" "$helpers" "$fixtures" "${shots[@]}"

for shot in "${shots[@]}"; do
  size=$(stat -c %s "$shot")
  echo "screenshot $shot ($size bytes)"
  [ "$size" -gt 20000 ]
done
