#!/usr/bin/env bash
# The README's run command, twice in a row, without a Secret Service (no
# session bus): Tools/run-demo.sh on an already built folder, each run on the
# same demo folder. Each run logs in by itself with the demo account's real
# password (the web stand-in's record holds no empty one) and reaches the rack
# simulator's GO; user.xml never holds a password; a TERM to the script ends
# the program with it.
#   demo-script-program-test.sh <build folder> <xdrive> <source root> <pictures folder>
set -euo pipefail
build="$1" xdrive="$2" root="$3" pictures="$4"
work="$(mktemp -d)"
rig_name=demo-script-program-test rig_remove_work=1
source "$root/Tools/XDrive/program-rig.sh"
source "$root/Tests/support/own-screen.sh"
script_pid=""
end_script() {
  if [ -n "$script_pid" ]; then
    kill "$script_pid" 2> /dev/null || true
    wait "$script_pid" 2> /dev/null || true
    script_pid=""
  fi
}
trap 'end_script; stop_own_screen; rig_cleanup' EXIT
start_own_screen demo-script-program-test 1600 1200 "$work"
mkdir -p "$pictures"

# Where the stand-in and the program would find a Secret Service.
unset DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR RACKWEAVE_AUTOCONNECT RACKWEAVE_USER_DATA
export RACKWEAVE_DEMO_FOLDER="$work/demo" RACKWEAVE_DUMMY_AUDIO=1
logs="$RACKWEAVE_DEMO_FOLDER/logs"
user_xml="$RACKWEAVE_DEMO_FOLDER/user/Application Support/Tallowmere/Rackweave/user.xml"
expected_password="$(python3 -c 'import base64, json, sys
print(base64.b64encode(json.load(open(sys.argv[1]))["accounts"][0]["password"].encode()).decode())' \
  "$root/Tools/WebStandIn/demo-accounts.json")"

# The passwords of every log-in so far, one a line ("<empty>" for none).
logins() {
  python3 - "$logs/web-requests.jsonl" << 'PY'
import json, sys
try:
    lines = open(sys.argv[1]).read().splitlines()
except FileNotFoundError:
    lines = []
for line in lines:
    r = json.loads(line)
    if r["path"].endswith("/user"):
        print(dict(r["form"]).get("password") or "<empty>")
PY
}
login_count() { logins | wc -l; }
# The standalone program that a process started.
program_of() { # parent pid
  local stat pid name state parent
  for stat in /proc/[0-9]*/stat; do
    read -r pid name state parent _ < "$stat" 2> /dev/null || continue
    [ "$parent" = "$1" ] && [ "$name" = "(Rackweave)" ] && echo "$pid"
  done
  return 0
}
granted() { grep -q "recv AUDIO_CMD cmd GO" "$logs/racksim.log" 2> /dev/null; }

for run in 1 2; do
  # The last run's simulator log says GO too: this run's starts empty.
  rm -f "$logs/racksim.log"
  bash "$root/Tools/run-demo.sh" --built "$build" > "$work/script-$run.log" 2>&1 &
  script_pid=$!
  wait_until 900 granted || {
    cp "$work/script-$run.log" "$work/program.log"
    "$xdrive" shot "$pictures/demo-script-run-$run-failed.png" 0 0 1600 1200 2> /dev/null || true
    fail "run $run did not reach the simulator's GO; log-ins so far: $(logins | tr '\n' ' ')"
  }
  "$xdrive" shot "$pictures/demo-script-run-$run.png" 0 0 1600 1200
  [ "$(login_count)" -eq "$run" ] || fail "run $run: $(login_count) log-ins so far"
  for sent in $(logins); do
    [ "$sent" = "$expected_password" ] || fail "run $run: a log-in sent \"$sent\", not the demo account's password"
  done
  [ -f "$user_xml" ] || fail "run $run wrote no user.xml"
  grep -qi "password" "$user_xml" && fail "run $run: user.xml holds a password: $(cat "$user_xml")"
  program=$(program_of "$script_pid")
  [ -n "$program" ] || fail "run $run: the program is not the script's child"
  end_script
  kill -0 "$program" 2> /dev/null && fail "run $run: the program outlived the script"
  echo "demo-script-program-test: run $run logged in"
done
echo "demo-script-program-test: passed"
