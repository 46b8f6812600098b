#!/usr/bin/env bash
# End to end: the real program under Xvfb, pointed at the simulator; keeps a screenshot of the window.
# usage: main_window.sh YANZHOU YANZHOU_SIM SCREENSHOT ARTIFACTS_DIR
set -euo pipefail
program=$1 sim=$2 screenshot=$3 artifacts=$4
. "$(dirname "$0")/start_sim.sh"

shot="$artifacts/main_window.png"
rm -f "$shot"
xvfb-run -a -s "-screen 0 1400x900x24" bash -c '
  "$1" & app=$!
  sleep 8
  if ! kill -0 "$app" 2>/dev/null; then echo "the program ended before its window could be looked at"; exit 1; fi
  "$2" "$3" || exit 1
  kill "$app"; wait "$app" 2>/dev/null || true
' _ "$program" "$screenshot" "$shot"

size=$(stat -c %s "$shot")
echo "screenshot $shot ($size bytes)"
[ "$size" -gt 20000 ]  # a blank screen compresses to almost nothing
