# Sourced by the end-to-end scripts (with program, sim and artifacts set): starts yanzhou-sim on free ports
# in a fresh state folder ($state), stops it at exit, and exports the program's variables for it.
mkdir -p "$artifacts"
state=$(mktemp -d)
trap 'kill "$sim_pid" 2>/dev/null || true; rm -rf "$state"' EXIT

"$sim" --http-port 0 --https-port 0 --state-dir "$state" > "$state/env" &
sim_pid=$!
for _ in $(seq 100); do grep -q '^YANZHOU_CA_FILE=' "$state/env" 2>/dev/null && break; sleep 0.1; done
set -a; . "$state/env"; set +a
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # WebEngine refuses root otherwise
unset QT_QPA_PLATFORM
export XDG_CONFIG_HOME="$state/config"  # a first start: no boxes or choices kept from an earlier run
export XDG_DATA_HOME="$state/data"      # a fresh keyword history
