#!/usr/bin/env bash
# The EQUIPMENT tab in the real standalone program, on the device without
# hardware, against the rack simulator and the web stand-in: the program logs
# in by itself, the pointer (XTest) opens the tab, presses "+", opens
# "Compressors" and presses the UA_1176's row; the simulator must receive the
# chain of the UA_1176 alone (the terminal position is not sent) and the tab must show the unit's frame in its chain
# row. Then the chain selector's two copy rows must each send the same chain
# again. Writes the window after the insert and after the copies to the
# pictures folder.
#   equiptab-program-test.sh <standalone> <racksim> <xdrive> <shared data> <source root> <pictures folder>
set -euo pipefail
program="$1" racksim="$2" xdrive="$3"
export RACKWEAVE_SHARED_DATA="$4"
root="$5" pictures="$6"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
pids=()
source "$(dirname "${BASH_SOURCE[0]}")/../support/own-screen.sh"
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
  stop_own_screen
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Pointer positions and pixels read back assume a 1600x1200 screen at 24 bits.
start_own_screen equiptab-program-test 1600 1200 "$work"
mkdir -p "$pictures"

fail() {
  echo "equiptab-program-test: $*" >&2
  for f in sim.log web.log program.log; do echo "--- $f" >&2; tail -n 30 "$work/$f" >&2 || true; done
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

# ---- the simulator, the web stand-in and the program ---------------------------
"$racksim" --scenario "$root/Tools/RackSim/scenarios/equipment-tab.json" --port 0 > "$work/sim.log" 2>&1 &
pids+=($!)
wait_until 200 grep -q "listening on" "$work/sim.log" || fail "the simulator did not start"
sim_port=$(grep -m1 "listening on" "$work/sim.log" | sed -E 's/.*port ([0-9]+).*/\1/')

python3 "$root/Tools/WebStandIn/web_standin.py" --script "$root/Tools/WebStandIn/demo-accounts.json" \
  --set RACKSIM_PORT="$sim_port" --port 0 > "$work/web.log" 2>&1 &
pids+=($!)
wait_until 200 grep -q "^port " "$work/web.log" || fail "the web stand-in did not start"
web_port=$(grep -m1 "^port " "$work/web.log" | sed -E 's/^port ([0-9]+).*/\1/')

# The demo account, no tour, and the window at a known place.
export RACKWEAVE_USER_DATA="$work/user"
user_xml="$RACKWEAVE_USER_DATA/Application Support/Tallowmere/Rackweave/user.xml"
mkdir -p "$(dirname "$user_xml")" "$RACKWEAVE_USER_DATA/app"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="demo@rackweave.test" password="ZGVtbw==" server="0" showWizard="no"/>\r\n</user>\r\n' \
  > "$user_xml"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="20"/>\n  <VALUE name="windowY" val="20"/>\n</PROPERTIES>\n' \
  > "$RACKWEAVE_USER_DATA/app/app.settings"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/" RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1 \
       RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1 RACKWEAVE_AUTOCONNECT=1
"$program" > "$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# ---- windows on the display --------------------------------------------------------
main_window() { "$xdrive" windows | awk '$4 >= 1300 { print $2, $3; exit }'; }
popups() { "$xdrive" windows | awk '$4 < 1300'; }
popup_count() { popups | wc -l; }
has_popups() { [ "$(popup_count)" -ge "$1" ]; }
no_popups() { [ "$(popup_count)" -eq 0 ]; }

main_window_up() { [ -n "$(main_window)" ]; }
wait_until 600 main_window_up || fail "the program's window did not appear"
read -r wx wy <<< "$(main_window)"
# The tab's origin inside the window: the window's frame, the editor's tab bar.
tx=$((wx + 26)) ty=$((wy + 79))

# Logged in and streaming: the program has armed and started the audio.
wait_until 600 grep -q "recv AUDIO_CMD cmd GO" "$work/sim.log" || fail "the program did not connect"

shoot() { # file: the program's window only
  "$xdrive" shot "$1" "$wx" "$wy" 1332 928
}

# The EQUIPMENT tab, then "+" (at 79, 117 while the chain is empty). The
# editor moves to another tab once when the connection completes, so the two
# presses are repeated until the insert menu opens.
opened=0
for _ in $(seq 1 20); do
  "$xdrive" click $((wx + 271)) $((wy + 61))
  "$xdrive" click $((tx + 99)) $((ty + 132))
  if wait_until 100 has_popups 1; then opened=1; break; fi
done
[ "$opened" = 1 ] || fail "the insert menu did not open"
read -r _ mx my _ _ <<< "$(popups | head -n 1)"

# "Compressors" is the first row; resting on it opens its sub-menu beside it.
"$xdrive" move $((mx + 50)) $((my + 13))
wait_until 50 has_popups 2 || fail "the Compressors sub-menu did not open"
read -r _ sx sy _ _ <<< "$(popups | tail -n 1)"
# Its first row is the UA_1176 (unit 4); a press chooses a unit row.
"$xdrive" click $((sx + 100)) $((sy + 12))

wait_until 200 grep -qE "recv CONFIGURE rows \(4,4\)$" "$work/sim.log" \
  || fail "the simulator did not receive the chain with the UA_1176"
wait_until 50 no_popups || fail "the menu stayed open"

# The chain row shows the unit's frame: its two labels in the selected
# slot's light green, which nothing else in that place is drawn in (the
# closed menus may linger on the display until the window repaints there).
slot_shown() { [ "$("$xdrive" green $((tx + 36)) $((ty + 72)) 128 123)" -gt 100 ]; }
wait_until 100 slot_shown || fail "the chain row did not show the inserted unit"
shoot "$pictures/equiptab-program-inserted.png"

# The chain selector's copy rows, pressed in its open menu. "Copy A to B"
# copies the chain and the selector comes back to chain A, which is saved and
# sent once more. "Copy B to A" then reloads A from that copy at once and
# again when the selector comes back: the UA_1176 each time, never an empty
# chain, which is what an empty copy would send.
configures_with_the_leveller() { grep -cE "recv CONFIGURE rows \(4,4\)$" "$work/sim.log" || true; }
empty_configures() { grep -cE "recv CONFIGURE rows$" "$work/sim.log" || true; }
configured_times() { [ "$(configures_with_the_leveller)" -ge "$1" ]; }
press_copy_row() { # 1: "Copy A to B", 2: "Copy B to A"
  "$xdrive" click $((tx + 640)) $((ty + 47))
  wait_until 50 has_popups 1 || fail "the chain selector's menu did not open"
  local cx cy ch
  read -r _ cx cy _ ch <<< "$(popups | tail -n 1)"
  # The copy rows are the last two 20-pixel rows above the menu's 2-pixel border.
  "$xdrive" click $((cx + 60)) $((cy + ch - 2 - (3 - $1) * 20 + 10))
  wait_until 50 no_popups || fail "the selector's menu stayed open"
}
empty_before=$(empty_configures)
press_copy_row 1
wait_until 200 configured_times 2 || fail "copying A to B did not send chain A again"
press_copy_row 2
wait_until 200 configured_times 4 || fail "copying B to A did not reload chain A twice"
[ "$(empty_configures)" = "$empty_before" ] || fail "a copy sent an empty chain"
wait_until 100 slot_shown || fail "the row did not show the UA_1176 after the copies"
shoot "$pictures/equiptab-program-after-copies.png"

# A quit request still ends the program cleanly.
kill -TERM "$program_pid"
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit within 60 s"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with $status"
echo "equiptab-program-test: passed"
