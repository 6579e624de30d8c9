# Shared by the scripts that drive a real Rackweave window with rkw_xdrive
# against the rack simulator and the web stand-in. Source it after setting
# rig_name (for messages), xdrive and work (a scratch folder); every process
# started through rig_start is ended when the script exits.

rig_pids=()
rig_cleanup() {
  for p in "${rig_pids[@]}"; do kill "$p" 2> /dev/null || true; done
  wait 2> /dev/null || true
  [ -n "${rig_remove_work:-}" ] && rm -rf "$work"
  return 0
}
trap rig_cleanup EXIT

# Says what failed with the end of each log of the run, then stops the script.
# The screen as it was goes to "<rig_name>-failed.png" in rig_pictures when
# that is set, and the run's folder with its whole logs is kept.
fail() {
  echo "$rig_name: $*" >&2
  if [ -n "${rig_pictures:-}" ]; then
    mkdir -p "$rig_pictures"
    "$xdrive" shot "$rig_pictures/$rig_name-failed.png" 0 0 1600 1200 2> /dev/null \
      && echo "$rig_name: the screen at the failure is $rig_pictures/$rig_name-failed.png" >&2
  fi
  for f in sim.log web.log program.log host.log; do
    [ -f "$work/$f" ] && { echo "--- $f" >&2; tail -n 30 "$work/$f" >&2; }
  done
  rig_remove_work=""
  echo "$rig_name: the run's logs are kept in $work" >&2
  exit 1
}

# Polls a condition every 100 ms until it holds; only a failure waits the whole deadline.
wait_until() { # deadline in tenths of a second, command...
  local tenths="$1"; shift
  for _ in $(seq 1 "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# Starts a command in the background, its output in $work/<log>.
rig_start() { # log, command...
  local log="$1"; shift
  "$@" > "$work/$log" 2>&1 &
  rig_pids+=($!)
  rig_last_pid=$!
}

# The rack simulator on a scenario; sets sim_port.
rig_start_rack() { # racksim, scenario, extra arguments...
  local racksim="$1" scenario="$2"; shift 2
  rig_start sim.log "$racksim" --scenario "$scenario" --port 0 "$@"
  wait_until 200 grep -q "listening on" "$work/sim.log" || fail "the simulator did not start"
  sim_port=$(grep -m1 "listening on" "$work/sim.log" | sed -E 's/.*port ([0-9]+).*/\1/')
}

# The web stand-in with the demo accounts, pointing at the simulator; sets web_port.
rig_start_web() { # folder of web_standin.py and demo-accounts.json, extra arguments...
  local folder="$1"; shift
  rig_start web.log python3 "$folder/web_standin.py" --script "$folder/demo-accounts.json" \
    --set RACKSIM_PORT="$sim_port" --port 0 "$@"
  wait_until 200 grep -q "^port " "$work/web.log" || fail "the web stand-in did not start"
  web_port=$(grep -m1 "^port " "$work/web.log" | sed -E 's/^port ([0-9]+).*/\1/')
}

# The demo account's user.xml below a user data folder, without the tour;
# with a port, its one rack server is the simulator on that port; further
# arguments are more attributes of the settings (name="value").
rig_demo_user() { # user data base folder, [simulator port, [attribute...]]
  local user_xml="$1/Application Support/Tallowmere/Rackweave/user.xml" port="${2:-}" listing=""
  shift; [ $# -gt 0 ] && shift
  local extra=""
  [ $# -gt 0 ] && extra=" $*"
  [ -n "$port" ] && listing=$(printf '  <serverListings>\r\n    <serverInfo name="Rack Simulator" ipAddr="127.0.0.1" port="%s" awsAddr="127.0.0.1" awsPort="%s"/>\r\n  </serverListings>\r\n' "$port" "$port")
  mkdir -p "$(dirname "$user_xml")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="demo@rackweave.test" password="ZGVtbw==" server="0" showWizard="no"%s/>\r\n%s</user>\r\n' \
    "$extra" "$listing" > "$user_xml"
}

# The editor's window (at least 1300 wide) and the menus over it.
main_window() { "$xdrive" windows | awk '$4 >= 1300 { print $2, $3; exit }'; }
main_window_up() { [ -n "$(main_window)" ]; }
popups() { "$xdrive" windows | awk '$4 < 1300'; }
popup_count() { popups | wc -l; }
has_popups() { [ "$(popup_count)" -ge "$1" ]; }
no_popups() { [ "$(popup_count)" -eq 0 ]; }
