#!/usr/bin/env bash
# Sets up the machine, builds the standalone program, starts a rack simulator
# and the stand-in of the service's web site on loopback, and starts the
# standalone program configured for both with a demo account. Press Connect
# (or set RACKWEAVE_AUTOCONNECT=0 to skip the automatic log-in).
#   RACKWEAVE_BUILD_ROOT      build folder (default: ./build)
#   RACKWEAVE_DEMO_SCENARIO   the rack's scenario (default: Tools/RackSim/scenarios/demo.json)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash Tools/setup.sh

jobs="${RACKWEAVE_JOBS:-$(nproc)}"
build="${RACKWEAVE_BUILD_ROOT:-$root/build}/release"
mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target Rackweave_Standalone rackweave-racksim rkw_image_pack

demo="$build/demo"
mkdir -p "$demo/user" "$demo/logs"
export RACKWEAVE_USER_DATA="$demo/user"
export RACKWEAVE_SHARED_DATA="$build/shared-data"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; }
trap cleanup EXIT INT TERM

wait_for_line() { # file, pattern
  for _ in $(seq 1 100); do
    grep -m1 -E "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  echo "run-demo: '$2' never appeared in $1" >&2; cat "$1" >&2; return 1
}

scenario="${RACKWEAVE_DEMO_SCENARIO:-$root/Tools/RackSim/scenarios/demo.json}"
"$build/Tools/RackSim/rackweave-racksim" --scenario "$scenario" --port 0 \
  > "$demo/logs/racksim.log" 2>&1 &
pids+=($!)
sim_port=$(wait_for_line "$demo/logs/racksim.log" "listening on" | sed -E 's/.*port ([0-9]+).*/\1/')

python3 "$root/Tools/WebStandIn/web_standin.py" --script "$root/Tools/WebStandIn/demo-accounts.json" \
  --set RACKSIM_PORT="$sim_port" --port 0 --record "$demo/logs/web-requests.jsonl" \
  > "$demo/logs/web.log" 2>&1 &
pids+=($!)
web_port=$(wait_for_line "$demo/logs/web.log" "^port " | sed -E 's/^port ([0-9]+).*/\1/')

# The demo account (the "password" setting holds the Base64 of "demo"); it
# moves into the credential store (or is kept for the session only) the first
# time the program reads this file.
settings_file="$RACKWEAVE_USER_DATA/Application Support/Tallowmere/Rackweave/user.xml"
# Downloads (a bounce's result among them) go to the demo's own folder.
mkdir -p "$demo/downloads"
if [ ! -s "$settings_file" ]; then
  mkdir -p "$(dirname "$settings_file")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="demo@rackweave.test" password="ZGVtbw==" server="0" recorderWavDir="%s"/>\r\n</user>\r\n' \
    "$demo/downloads" > "$settings_file"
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
"$build/Client/Rackweave/Builds/Rackweave_artefacts/Release/Standalone/Rackweave"
