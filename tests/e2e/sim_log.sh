# Sourced by the end-to-end scripts, also inside xvfb-run (a sh script, which drops exported shell
# functions): how many requests for a path the simulator has received, and waiting (up to 60 s) until it
# has `count`. Needs the simulator's variables (YANZHOU_CONNECT_TO, YANZHOU_ADVISOR_HOST) exported.
received() {
  local connect=() mapping mappings
  IFS=, read -r -a mappings <<< "$YANZHOU_CONNECT_TO"
  for mapping in "${mappings[@]}"; do connect+=(--connect-to "$mapping"); done
  curl -s "${connect[@]}" "http://$YANZHOU_ADVISOR_HOST/__sim/log" | grep -o "\"path\":\"$1\"" | wc -l
}
wait_for() {
  for _ in $(seq 300); do [ "$(received "$1")" -ge "$2" ] && return 0; sleep 0.2; done
  echo "the simulator never received $2 request(s) for $1" >&2
  return 1
}
# A click at a screen position, then a pause (1 s unless given).
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
# Starts the program ($1) in the background as $app, stopped when the script ends, and waits until its
# window stands: the notice is read, then the window and its browsers start.
start_program() {
  "$1" & app=$!
  trap "kill $app 2>/dev/null || true" EXIT
  wait_for /1/ruanjian.html 2 && sleep 6
  kill -0 "$app"
}
