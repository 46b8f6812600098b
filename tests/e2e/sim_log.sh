# Sourced by the end-to-end scripts, also inside xvfb-run (a sh script, which drops exported shell
# functions): how many requests for a path the simulator has received, and waiting (up to 60 s) until it
# has `count`. Needs the simulator's variables (YANZHOU_CONNECT_TO, YANZHOU_ADVISOR_HOST) exported.
# The simulator's control interface: GET a path of it, or POST JSON settings to /__sim/config.
sim_control() {
  local connect=() mapping mappings
  IFS=, read -r -a mappings <<< "$YANZHOU_CONNECT_TO"
  for mapping in "${mappings[@]}"; do connect+=(--connect-to "$mapping"); done
  if [ -n "${2:-}" ]; then
    curl -s "${connect[@]}" -X POST --data "$2" "http://$YANZHOU_ADVISOR_HOST/__sim/$1" > /dev/null
  else
    curl -s "${connect[@]}" "http://$YANZHOU_ADVISOR_HOST/__sim/$1"
  fi
}
received() {
  sim_control log | grep -o "\"path\":\"$1\"" | wc -l
}
wait_for() {
  for _ in $(seq 300); do [ "$(received "$1")" -ge "$2" ] && return 0; sleep 0.2; done
  echo "the simulator never received $2 request(s) for $1" >&2
  return 1
}
# A click at a screen position, then a pause (1 s unless given).
click() { xdotool mousemove "$1" "$2" click 1; sleep "${3:-1}"; }
# The Business Advisor login as a seller makes it in the program's login window: the login page's form as
# account $1, then 确认登录以后点我 and the OK of 登录成功; $2 is how many logins the simulator will then
# have seen.
log_in_business_advisor() {
  click 131 95                      # the banner: 关键词
  click 1265 266 6                  # 点击登录淘宝账号: the login window, its browser and the login page
  click 700 300                     # into the login page
  xdotool key Tab; xdotool type --delay 30 "$1"; xdotool key Tab; xdotool type --delay 30 secret
  xdotool key Return
  wait_for /login "$2" && sleep 3   # the form was sent; the browser keeps the session cookies
  click 486 422                     # 确认登录以后点我
  wait_for /portal/home.htm "$2" && sleep 2
  click 686 438                     # OK on 登录成功
}
# Starts the program ($1) in the background as $app, stopped when the script ends, and waits until its
# window stands: the notice is read, then the window and its browsers start.
start_program() {
  "$1" & app=$!
  trap "kill $app 2>/dev/null || true" EXIT
  wait_for /1/ruanjian.html 2 && sleep 6
  kill -0 "$app"
}
