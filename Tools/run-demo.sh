#!/usr/bin/env bash
# Sets up the machine, builds the standalone program, starts a rack simulator
# and the stand-in of the service's web site on loopback, and starts the
# standalone program configured for both, logged in by itself with the demo
# account of Tools/WebStandIn/demo-accounts.json (demo@rackweave.test,
# password "demo"; set RACKWEAVE_AUTOCONNECT=0 to press Connect yourself).
# The password reaches the program on every run through a pipe
# (RACKWEAVE_PASSWORD_FD), never through a file. Ends with the program, and
# ends the program with itself (Ctrl+C).
#   run-demo.sh                     set up, build, run
#   run-demo.sh --built FOLDER      run what that build folder holds (no set-up, no build)
#   RACKWEAVE_BUILD_ROOT      build folder (default: ./build)
#   RACKWEAVE_DEMO_SCENARIO   the rack's scenario (default: Tools/RackSim/scenarios/demo.json)
#   RACKWEAVE_DEMO_FOLDER     the demo's user data, logs and downloads (default: <build>/demo)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if [ "${1:-}" = "--built" ]; then
  [ -n "${2:-}" ] || { echo "usage: run-demo.sh [--built BUILD_FOLDER]" >&2; exit 2; }
  build="$(realpath "$2")"
else
  bash Tools/setup.sh
  jobs="${RACKWEAVE_JOBS:-$(nproc)}"
  build="${RACKWEAVE_BUILD_ROOT:-$root/build}/release"
  mkdir -p "$build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
  cmake --build "$build" -j "$jobs" --target Rackweave_Standalone rackweave-racksim rkw_image_pack
fi
program="$build/Client/Rackweave/Builds/Rackweave_artefacts/Release/Standalone/Rackweave"
racksim="$build/Tools/RackSim/rackweave-racksim"
for built in "$program" "$racksim"; do
  [ -x "$built" ] || { echo "run-demo: $built is not built" >&2; exit 1; }
done

demo="${RACKWEAVE_DEMO_FOLDER:-$build/demo}"
mkdir -p "$demo/user" "$demo/logs"
export RACKWEAVE_USER_DATA="$demo/user"
export RACKWEAVE_SHARED_DATA="$build/shared-data"

pids=()
# The program first, so that it leaves the rack before the rack goes.
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Emptied first: the started program's own redirection may come later than
# the first look, which must not find the last run's line (its port).
wait_for_line() { # file, pattern
  for _ in $(seq 1 100); do
    grep -m1 -E "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  echo "run-demo: '$2' never appeared in $1" >&2; cat "$1" >&2; return 1
}

scenario="${RACKWEAVE_DEMO_SCENARIO:-$root/Tools/RackSim/scenarios/demo.json}"
: > "$demo/logs/racksim.log"
"$racksim" --scenario "$scenario" --port 0 > "$demo/logs/racksim.log" 2>&1 &
pids+=($!)
sim_port=$(wait_for_line "$demo/logs/racksim.log" "listening on" | sed -E 's/.*port ([0-9]+).*/\1/')

accounts="$root/Tools/WebStandIn/demo-accounts.json"
: > "$demo/logs/web.log"
python3 "$root/Tools/WebStandIn/web_standin.py" --script "$accounts" \
  --set RACKSIM_PORT="$sim_port" --port 0 --record "$demo/logs/web-requests.jsonl" \
  > "$demo/logs/web.log" 2>&1 &
pids+=($!)
web_port=$(wait_for_line "$demo/logs/web.log" "^port " | sed -E 's/^port ([0-9]+).*/\1/')

# The demo account as the stand-in knows it.
account() { python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["accounts"][0][sys.argv[2]])' "$accounts" "$1"; }
demo_email="$(account email)"
demo_password="$(account password)"

# The e-mail address and the download folder (a bounce's result goes there);
# the password never goes into this file.
settings_file="$RACKWEAVE_USER_DATA/Application Support/Tallowmere/Rackweave/user.xml"
mkdir -p "$demo/downloads"
if [ ! -s "$settings_file" ]; then
  mkdir -p "$(dirname "$settings_file")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="%s" server="0" recorderWavDir="%s"/>\r\n</user>\r\n' \
    "$demo_email" "$demo/downloads" > "$settings_file"
fi

export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/"
export RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1
export RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1
export RACKWEAVE_AUTOCONNECT="${RACKWEAVE_AUTOCONNECT:-1}"
# Without a sound card the program runs on its device without hardware.
if ! grep -qE '^ *[0-9]+ \[' /proc/asound/cards 2> /dev/null; then
  export RACKWEAVE_DUMMY_AUDIO=1
  echo "no sound card found: playing through the device without hardware"
fi
echo "rack simulator on 127.0.0.1:$sim_port, web stand-in on 127.0.0.1:$web_port"
echo "logs in $demo/logs, downloads in $demo/downloads"
echo "demo account: $demo_email, password \"$demo_password\""

# The password travels in a pipe that only the program holds open: the
# program reads it at its start, and this script closes its own end at once.
exec {password_fd}< <(printf '%s' "$demo_password")
RACKWEAVE_PASSWORD_FD="$password_fd" "$program" &
program_pid=$!
exec {password_fd}<&-
pids=("$program_pid" "${pids[@]}")
wait "$program_pid"
