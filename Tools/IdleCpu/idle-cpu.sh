#!/usr/bin/env bash
# What the program costs while nobody touches it: CPU per thread over a window
# of wall time (60 s unless given), connected to a rack simulator with eight
# units in the chain, on a virtual screen of its own, in three settings:
#   1. the standalone program idle on the EQUIPMENT tab, the chain shown;
#   2. the same program idle on the PREFERENCES tab;
#   3. the VST3 plug-in in rackweave-plugin-host with its editor closed (the
#      host deletes the editor as a DAW does when its window is closed; the
#      session stays connected and the host keeps calling it with blocks).
# The chain comes from a stored processor state, as after a restart. Each
# setting waits until the chain is on the server, then lets the program settle
# before it measures. Figures come from /proc/<pid>/task/*/stat (user plus
# system time), one line per thread.
#   idle-cpu.sh [SECONDS]
#   RACKWEAVE_BUILD_ROOT   build folder (default: ./build); its release build is used
#   RACKWEAVE_JOBS         build jobs (default: 3)
#   IDLE_CPU_SETTINGS      which settings to run (default: "equipment preferences closed")
#   IDLE_CPU_PICTURES      a folder for a picture of the window in each setting
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
seconds="${1:-60}"
settle=5
build="${RACKWEAVE_BUILD_ROOT:-$root/build}/release"
settings_to_run="${IDLE_CPU_SETTINGS:-equipment preferences closed}"

mkdir -p "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "${RACKWEAVE_JOBS:-3}" --target Rackweave_Standalone Rackweave_VST3 \
  rackweave-racksim rackweave-plugin-host rkw_xdrive rkw_image_pack > "$build.idle-cpu-build.log" 2>&1 \
  || { tail -n 40 "$build.idle-cpu-build.log"; exit 1; }

standalone="$build/Client/Rackweave/Builds/Rackweave_artefacts/Release/Standalone/Rackweave"
bundle="$build/Client/Rackweave/Builds/Rackweave_artefacts/Release/VST3/Rackweave.vst3"
xdrive="$build/Tools/XDrive/rkw_xdrive"
export RACKWEAVE_SHARED_DATA="$build/shared-data"
export RACKWEAVE_DUMMY_AUDIO=1

work="$(mktemp -d)"
rig_name=idle-cpu rig_remove_work=1 rig_pictures="${IDLE_CPU_PICTURES:-}"
source "$root/Tools/XDrive/program-rig.sh"
source "$root/Tests/support/own-screen.sh"
# The screen first: the rig's cleanup waits for every process this shell started.
trap 'stop_own_screen; rig_cleanup' EXIT
start_own_screen idle-cpu 1600 1200 "$work" > /dev/null

# The demo's rack; the chain holds eight of its units (its reverb among them,
# leaving out the one out for repair and the one reserved).
chain_units=(1 2 4 6 7 8 9 10)
rig_start_rack "$build/Tools/RackSim/rackweave-racksim" "$root/Tools/RackSim/scenarios/demo.json"
rig_start_web "$root/Tools/WebStandIn"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/" RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1 \
       RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1 RACKWEAVE_AUTOCONNECT=1

# The processor state with the chain, as the standalone program stores it
# in its settings (app.settings) and as a host of the framework's keeps it for
# a VST3 plug-in (state.bin: the component's state inside its own wrapping).
python3 - "$work" "${chain_units[@]}" <<'PY'
import struct, sys
work, units = sys.argv[1], sys.argv[2:]

def binary(xml):  # the framework's wrapping of an XML text in bytes
    return struct.pack("<II", 0x21324356, len(xml)) + xml + b"\0"

def base64(data):  # the framework's own form: the size, a dot, six bits a character, lowest first
    table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    bits = int.from_bytes(data, "little")
    return f"{len(data)}." + "".join(table[(bits >> (6 * i)) & 63] for i in range((len(data) * 8 + 5) // 6))

chain = "".join(f'<Single id="{u}"/>' for u in units)
state = binary(f'<Rackweave><chains rack_sel="1"><RackA>{chain}</RackA><RackB/></chains></Rackweave>'.encode())
open(f"{work}/state.bin", "wb").write(
    binary(f"<VST3PluginState><IComponent>{base64(state)}</IComponent></VST3PluginState>".encode()))
open(f"{work}/app.settings", "w").write(
    '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n'
    '  <VALUE name="windowX" val="20"/>\n  <VALUE name="windowY" val="20"/>\n'
    f'  <VALUE name="filterState" val="{base64(state)}"/>\n</PROPERTIES>\n')
PY
rows=""
for u in "${chain_units[@]}"; do rows="$rows ($u,$u)"; done
configures() { grep -cF "recv CONFIGURE rows$rows" "$work/sim.log" || true; }
gos() { grep -c "recv AUDIO_CMD cmd GO" "$work/sim.log" || true; }
at_least() { [ "$("$1")" -ge "$2" ]; }

# A fresh user folder for each program: the demo account, no tour.
fresh_user() { # folder
  rm -rf "$1"
  export RACKWEAVE_USER_DATA="$1"
  rig_demo_user "$RACKWEAVE_USER_DATA" "$sim_port"
  mkdir -p "$RACKWEAVE_USER_DATA/app"
  cp "$work/app.settings" "$RACKWEAVE_USER_DATA/app/app.settings"
}

# Waits for the connection and the chain on the server (counts before the start given).
wait_connected() { # GO count before, CONFIGURE count before, what
  wait_until 600 at_least gos $(($1 + 1)) || fail "$3 did not connect"
  wait_until 300 at_least configures $(($2 + 1)) || fail "$3 did not send the stored chain of ${#chain_units[@]} units"
}

measure() { # pid, title, picture name
  sleep "$settle"
  if [ -n "${IDLE_CPU_PICTURES:-}" ]; then
    mkdir -p "$IDLE_CPU_PICTURES"
    "$xdrive" shot "$IDLE_CPU_PICTURES/idle-cpu-$3.png" 0 0 1400 960
  fi
  python3 "$root/Tools/IdleCpu/thread-cpu.py" "$1" "$seconds" "$2"
  echo
}

quit() { # pid
  kill -TERM "$1" 2> /dev/null || true
  timeout 60 tail --pid="$1" -f /dev/null || kill -KILL "$1" 2> /dev/null || true
}

wants() { [[ " $settings_to_run " == *" $1 "* ]]; }

echo "idle-cpu: ${seconds} s a setting after ${settle} s to settle; chain of ${#chain_units[@]} units on the demo rack"
echo "idle-cpu: commit $(git -C "$root" rev-parse --short HEAD 2> /dev/null || echo unknown)$(git -C "$root" diff --quiet 2> /dev/null || echo ' (with local changes)')"
echo

if wants equipment || wants preferences; then
  fresh_user "$work/standalone-user"
  g=$(gos) c=$(configures)
  rig_start program.log "$standalone"
  program_pid=$rig_last_pid
  wait_until 600 main_window_up || fail "the program's window did not appear"
  read -r wx wy <<< "$(main_window)"
  wait_connected "$g" "$c" "the standalone program"
  # Presses a tab until it shows (the editor moves to another tab once when
  # the connection completes), then takes the pointer away from the window.
  open_tab() { # x of the tab's name, what shows it, what failed
    for _ in $(seq 1 20); do
      "$xdrive" click $((wx + $1)) $((wy + 61))
      if wait_until 20 "$2"; then "$xdrive" move 1590 1190; return 0; fi
    done
    fail "$3"
  }
  if wants equipment; then
    # The selected slot's labels in light green: the tab shows the chain.
    slot_shown() { [ "$("$xdrive" green $((wx + 62)) $((wy + 151)) 128 123)" -gt 100 ]; }
    open_tab 271 slot_shown "the EQUIPMENT tab did not show the chain"
    measure "$program_pid" "standalone, EQUIPMENT tab, ${#chain_units[@]} units" equipment
  fi
  if wants preferences; then
    # The front tab's name is drawn in light green.
    preferences_front() { [ "$("$xdrive" green $((wx + 525)) $((wy + 54)) 80 14)" -gt 20 ]; }
    open_tab 562 preferences_front "the PREFERENCES tab did not come to the front"
    measure "$program_pid" "standalone, PREFERENCES tab" preferences
  fi
  quit "$program_pid"
fi

if wants closed; then
  fresh_user "$work/host-user"
  g=$(gos) c=$(configures)
  RACKWEAVE_AUTOCONNECT=0 rig_start host.log "$build/Tools/PluginHost/rackweave-plugin-host" "$bundle" \
    --state "$work/state.bin"
  host_pid=$rig_last_pid
  wait_until 600 grep -q "^hosting " "$work/host.log" || fail "the host did not load the plug-in"
  wait_until 600 main_window_up || fail "the plug-in's editor did not appear"
  read -r wx wy <<< "$(main_window)"
  # Logged in as a user does in a host without a credential store: the
  # password typed in, then "Connect", once the rack list has come (it puts
  # the button in its place).
  connect_at() { local c; c=$("$xdrive" pixel $((wx + 240)) $((wy + 440))); [ $((16#${c:0:2})) -ge 56 ]; }
  wait_until 300 connect_at || fail "the CONNECTION tab did not show the service's rack list"
  "$xdrive" click $((wx + 270)) $((wy + 214)) key d key e key m key o
  "$xdrive" click $((wx + 240)) $((wy + 440))
  wait_connected "$g" "$c" "the plug-in"
  kill -USR1 "$host_pid"
  wait_until 100 grep -q "^editor closed" "$work/host.log" || fail "the host did not close the editor"
  measure "$host_pid" "VST3 plug-in in rackweave-plugin-host, editor closed, ${#chain_units[@]} units" closed
  quit "$host_pid"
fi
