#!/usr/bin/env bash
# A click right after a unit was chosen from the EQUIPMENT tab's "+" menu, in
# the real standalone program against the rack simulator, with the pointer
# (XTest): the unit row is pressed and released, and the very next click, on
# the CONNECTION tab's button, must switch the tab every time. Five rounds,
# each starting from an empty chain ("Clear"). Writes the window after the
# last round to the pictures folder. Then the chain must outlive a restart of
# the program: the restarted program sends it to the server again and shows it.
#   menu-click-program-test.sh <standalone> <racksim> <xdrive> <shared data> <source root> <pictures folder>
set -euo pipefail
program="$1" racksim="$2" xdrive="$3"
export RACKWEAVE_SHARED_DATA="$4"
root="$5" pictures="$6"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
rig_name=menu-click-program-test rig_remove_work=1 rig_pictures="$pictures"
source "$root/Tools/XDrive/program-rig.sh"
mkdir -p "$pictures"

rig_start_rack "$racksim" "$root/Tools/RackSim/scenarios/equipment-tab.json"

rig_start_web "$root/Tools/WebStandIn"

export RACKWEAVE_USER_DATA="$work/user"
rig_demo_user "$RACKWEAVE_USER_DATA"
mkdir -p "$RACKWEAVE_USER_DATA/app"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="20"/>\n  <VALUE name="windowY" val="20"/>\n</PROPERTIES>\n' \
  > "$RACKWEAVE_USER_DATA/app/app.settings"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/" RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1 \
       RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1 RACKWEAVE_AUTOCONNECT=1
"$program" > "$work/program.log" 2>&1 &
program_pid=$!
rig_pids+=("$program_pid")

wait_until 600 main_window_up || fail "the program's window did not appear"
read -r wx wy <<< "$(main_window)"
tx=$((wx + 26)) ty=$((wy + 79))
wait_until 600 grep -q "recv AUDIO_CMD cmd GO" "$work/sim.log" || fail "the program did not connect"

# The selected slot's labels in light green: the EQUIPMENT tab is shown with
# a unit in its chain row.
slot_shown() { [ "$("$xdrive" green $((tx + 36)) $((ty + 72)) 128 123)" -gt 100 ]; }
slot_gone() { ! slot_shown; }
inserts() { grep -cE "recv CONFIGURE rows \(4,4\)$" "$work/sim.log" || true; }
empties() { grep -cE "recv CONFIGURE rows$" "$work/sim.log" || true; }
at_least() { [ "$("$1")" -ge "$2" ]; }

# Once on the EQUIPMENT tab (the editor moves to another tab once when the
# connection completes, so the press is repeated until its "+" answers; each
# waits long enough for a press that a busy program handles late, since a
# second press would open the menu again after the Escape).
opened=0
for _ in $(seq 1 20); do
  "$xdrive" click $((wx + 271)) $((wy + 61))
  "$xdrive" click $((tx + 99)) $((ty + 132))
  if wait_until 100 has_popups 1; then opened=1; break; fi
done
[ "$opened" = 1 ] || fail "the insert menu did not open"
"$xdrive" key Escape
wait_until 100 no_popups || fail "the insert menu did not close"

lost=0
for round in 1 2 3 4 5; do
  before=$(inserts)
  "$xdrive" click $((tx + 99)) $((ty + 132))
  wait_until 50 has_popups 1 || fail "round $round: the insert menu did not open"
  read -r _ mx my _ _ <<< "$(popups | head -n 1)"
  "$xdrive" move $((mx + 50)) $((my + 13))
  wait_until 50 has_popups 2 || fail "round $round: the Compressors sub-menu did not open"
  read -r _ sx sy _ _ <<< "$(popups | tail -n 1)"
  # The row is pressed and released, and the next click, with the first
  # movement since, goes to the CONNECTION tab at once, as a quick hand does.
  # The sub-menu takes input once it has drawn its row lit under the pointer.
  row_colour=$("$xdrive" pixel $((sx + 4)) $((sy + 12)))
  "$xdrive" move $((sx + 100)) $((sy + 12))
  row_lit() { [ "$("$xdrive" pixel $((sx + 4)) $((sy + 12)))" != "$row_colour" ]; }
  wait_until 50 row_lit || fail "round $round: the unit's row did not light up under the pointer"
  "$xdrive" down up move $((wx + 90)) $((wy + 61)) down up
  wait_until 200 at_least inserts $((before + 1)) || fail "round $round: the unit did not reach the simulator"
  wait_until 50 no_popups || fail "round $round: the menu stayed open"
  if ! wait_until 30 slot_gone; then
    lost=$((lost + 1))
    echo "menu-click-program-test: round $round: the click on the CONNECTION tab was lost" >&2
    "$xdrive" click $((wx + 90)) $((wy + 61))
    wait_until 50 slot_gone || fail "round $round: even a second click did not switch the tab"
  fi

  # Back on EQUIPMENT and "Clear" for the next round.
  "$xdrive" click $((wx + 271)) $((wy + 61))
  wait_until 50 slot_shown || fail "round $round: the EQUIPMENT tab did not come back"
  cleared_before=$(empties)
  "$xdrive" click $((tx + 240)) $((ty + 47))
  wait_until 100 at_least empties $((cleared_before + 1)) || fail "round $round: Clear did not empty the chain"
  wait_until 50 slot_gone || fail "round $round: the row still shows a unit after Clear"
done
"$xdrive" shot "$pictures/menu-click-after-rounds.png" "$wx" "$wy" 1332 928
[ "$lost" -eq 0 ] || fail "$lost of 5 clicks after a menu choice were lost"

# The chain outlives a restart: one unit in the chain, quit, start again; the
# program connects by itself and sends the chain to the server once more.
before=$(inserts)
"$xdrive" click $((tx + 99)) $((ty + 132))
wait_until 50 has_popups 1 || fail "the insert menu did not open before the restart"
read -r _ mx my _ _ <<< "$(popups | head -n 1)"
"$xdrive" move $((mx + 50)) $((my + 13))
wait_until 50 has_popups 2 || fail "the Compressors sub-menu did not open before the restart"
read -r _ sx sy _ _ <<< "$(popups | tail -n 1)"
"$xdrive" click $((sx + 100)) $((sy + 12))
wait_until 200 at_least inserts $((before + 1)) || fail "the unit did not reach the simulator before the restart"
wait_until 50 no_popups || fail "the menu stayed open before the restart"
kill -TERM "$program_pid"
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit within 60 s"
grep -q "filterState" "$RACKWEAVE_USER_DATA/app/app.settings" || fail "the program kept no state"

# Without a Secret Service the password was kept for that session only: the
# account is written in again so that the new start logs in by itself.
rig_demo_user "$RACKWEAVE_USER_DATA"
before=$(inserts)
gos() { grep -c "recv AUDIO_CMD cmd GO" "$work/sim.log" || true; }
gos_before=$(gos)
"$program" >> "$work/program.log" 2>&1 &
program_pid=$!
rig_pids+=("$program_pid")
wait_until 600 main_window_up || fail "the program's window did not come back"
read -r wx wy <<< "$(main_window)"
tx=$((wx + 26)) ty=$((wy + 79))
wait_until 600 at_least gos $((gos_before + 1)) || fail "the restarted program did not connect"
wait_until 200 at_least inserts $((before + 1)) || fail "the restarted program did not send the chain again"
back=0
for _ in $(seq 1 20); do
  "$xdrive" click $((wx + 271)) $((wy + 61))
  if wait_until 20 slot_shown; then back=1; break; fi
done
[ "$back" = 1 ] || fail "the EQUIPMENT tab does not show the chain after the restart"
"$xdrive" shot "$pictures/menu-click-after-restart.png" "$wx" "$wy" 1332 928

kill -TERM "$program_pid"
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit within 60 s"
echo "menu-click-program-test: passed"
