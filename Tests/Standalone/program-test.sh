#!/usr/bin/env bash
# The standalone program end to end, on the device without hardware: it
# starts, a quit request (SIGTERM) stores the five settings, and a restart
# comes back at the stored window position.
#   program-test.sh <Rackweave standalone binary> <shared data folder>
set -euo pipefail
program="$1"
export RACKWEAVE_SHARED_DATA="$2"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
source "$(dirname "${BASH_SOURCE[0]}")/../support/own-screen.sh"
trap 'stop_own_screen; rm -rf "$work"' EXIT
# The window's place is read back from the screen it was put on.
start_own_screen program-test 1600 1200 "$work"
export RACKWEAVE_USER_DATA="$work/user"
mkdir -p "$RACKWEAVE_USER_DATA"
settings="$RACKWEAVE_USER_DATA/app/app.settings"
user_xml="$RACKWEAVE_USER_DATA/Application Support/Tallowmere/Rackweave/user.xml"

fail() { echo "program-test: $*" >&2; exit 1; }

run_once() { # starts the program, waits until its session exists, asks it to quit
  rm -f "$user_xml"
  "$program" > "$work/out.log" 2>&1 &
  local pid=$!
  local waited=0
  # The session writes user.xml while the window is being built.
  until [ -s "$user_xml" ]; do
    kill -0 "$pid" 2> /dev/null || fail "the program ended before it was up: $(cat "$work/out.log")"
    [ "$waited" -lt 600 ] || { kill -KILL "$pid"; fail "the program did not come up within 60 s"; }
    sleep 0.1; waited=$((waited + 1))
  done
  kill -TERM "$pid"
  local status=0
  timeout 60 tail --pid="$pid" -f /dev/null || { kill -KILL "$pid"; fail "the program did not quit within 60 s"; }
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program exited with $status: $(cat "$work/out.log")"
}

value() { # key -> stored text
  python3 - "$settings" "$1" <<'PY'
import sys, xml.etree.ElementTree as ET
for v in ET.parse(sys.argv[1]).getroot().iter("VALUE"):
    if v.get("name") == sys.argv[2]:
        print(v.get("val")); break
else:
    sys.exit(1)
PY
}

run_once
[ -f "$settings" ] || fail "no app.settings after quitting"
for key in windowX windowY audioSetup shouldMuteInput filterState; do
  value "$key" > /dev/null || fail "app.settings lacks $key"
done
[ "$(value shouldMuteInput)" = 1 ] || fail "the input was not stored as muted"
[ -n "$(value filterState)" ] || fail "no processor state stored"

# Move the window's stored place and see it come back.
python3 - "$settings" <<'PY'
import sys, xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
for v in tree.getroot().iter("VALUE"):
    if v.get("name") == "windowX": v.set("val", "130")
    if v.get("name") == "windowY": v.set("val", "90")
tree.write(sys.argv[1])
PY
run_once
[ "$(value windowX)" = 130 ] && [ "$(value windowY)" = 90 ] \
  || fail "the window did not come back at 130,90 (stored $(value windowX),$(value windowY))"
# On the machine's own audio devices: without a sound card the program tells
# the user in a dialog, and a quit request still closes it and quits.
rm -f "$settings"
RACKWEAVE_DUMMY_AUDIO=0 run_once
[ -n "$(value filterState)" ] || fail "no processor state stored on the machine's own devices"
echo "program-test: passed"
