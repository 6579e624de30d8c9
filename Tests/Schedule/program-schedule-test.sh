#!/usr/bin/env bash
# The standalone program end to end against the command-line rack simulator
# and the web-site stand-in: it logs in with the demo account, the SCHEDULE
# tab is opened, a unit ticked, a quarter hour dragged and the question
# answered with Return, which books it at the simulator; then a click on the
# cross of the account's own reservation cancels that one. The pointer and
# keys go through XTest (rkw_xdrive), as a user's would.
#   program-schedule-test.sh <standalone binary> <rackweave-racksim> <rkw_xdrive>
#                            <web stand-in script> <default scenario> <shared data> <pictures folder>
set -euo pipefail
program="$1" racksim="$2" xdrive="$3" standin="$4" scenario="$5"
export RACKWEAVE_SHARED_DATA="$6"
pictures="$7"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; wait 2> /dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() {
  echo "program-schedule-test: $*" >&2
  if command -v import > /dev/null && [ -n "${DISPLAY:-}" ]; then import -window root "$pictures/program-failed.png" || true; fi
  [ -f "$work/sim.log" ] && tail -20 "$work/sim.log" >&2
  [ -f "$work/program.log" ] && tail -20 "$work/program.log" >&2
  exit 1
}
mkdir -p "$pictures"
# Pictures of the screen along the way, when ImageMagick's import is there.
shot() { if command -v import > /dev/null; then import -window root "$pictures/$1.png"; fi; }

wait_for_line() { # file, pattern, tenths of a second
  for _ in $(seq 1 "${3:-300}"); do
    grep -m1 -E "$2" "$1" 2> /dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The grid starts at the current full hour: keep clear of an hour's turn
# while the program starts, so that the rows stay where the script expects.
while [ "$(date +%M%S)" -ge 5930 ]; do sleep 1; done

# The demo account's own reservation of unit 2 two hours after the current
# full hour, and nothing else booked in the next eight hours.
python3 - "$scenario" "$work/scenario.json" <<'PY'
import json, sys, time, datetime
s = json.load(open(sys.argv[1]))
hour = datetime.datetime.now().replace(minute=0, second=0, microsecond=0).timestamp()
for u in s["units"]:
    u.setdefault("status", {})["reservations"] = []
    if u["equip_id"] == 2:
        u["status"]["state"] = "AVAILABLE"
        u["status"]["reservations"] = [{ "start_ms": int((hour + 7200) * 1000), "end_ms": int((hour + 9000) * 1000),
                                         "email": "demo@rackweave.test", "reservation_id": 777 }]
json.dump(s, open(sys.argv[2], "w"))
PY

"$racksim" --scenario "$work/scenario.json" --port 0 --quiet > "$work/sim.log" 2>&1 &
pids+=($!)
sim_port=$(wait_for_line "$work/sim.log" "listening on" | sed -E 's/.*port ([0-9]+).*/\1/') || fail "the simulator did not start"
python3 "$standin" --script "$(dirname "$standin")/demo-accounts.json" --set RACKSIM_PORT="$sim_port" --port 0 \
  > "$work/web.log" 2>&1 &
pids+=($!)
web_port=$(wait_for_line "$work/web.log" "^port " | sed -E 's/^port ([0-9]+).*/\1/') || fail "the web stand-in did not start"

export RACKWEAVE_USER_DATA="$work/user"
user_xml="$RACKWEAVE_USER_DATA/Application Support/Tallowmere/Rackweave/user.xml"
mkdir -p "$(dirname "$user_xml")"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="demo@rackweave.test" password="ZGVtbw==" server="0" showWizard="no" showTooltips="no"/>\r\n</user>\r\n' > "$user_xml"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/"
export RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1
export RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1
export RACKWEAVE_AUTOCONNECT=1
"$program" > "$work/program.log" 2>&1 &
pids+=($!)

wait_for_line "$work/sim.log" "conn req.*granted" 600 > /dev/null || fail "the program did not connect: $(tail -5 "$work/program.log")"
geometry=""
for _ in $(seq 1 100); do
  geometry=$("$xdrive" find Rackweave 2> /dev/null) && break
  sleep 0.1
done
[ -n "$geometry" ] || fail "no Rackweave window"
read -r wx wy ww wh <<< "$geometry"
echo "window at $wx,$wy size ${ww}x$wh"
# Points in the editor: it sits below the window's 28-pixel title bar and
# inside its 1-pixel border; the SCHEDULE tab's content is at (25, 51) in it.
editor() { echo $((wx + 1 + $1)) $((wy + 28 + $2)); }
tab() { echo $((wx + 1 + 25 + $1)) $((wy + 28 + 51 + $2)); }
row_y() { echo $((60 + 21 * $1)); }
# Repeats an action until a check holds, for up to 60 s, waiting the given
# tenths of a second (default 10) after each try: a loaded machine's X
# server and program may be slow to take up a click, or lose one. Every
# action here may be repeated: a second tab click, a drag while the question
# covers the window, a click on "Yes" after the question has gone (a press
# without a drag on the grid) and one on a cross being cancelled change
# nothing. Only the tick would undo itself; it waits 20 s before trying again.
until_shown() { # what, check command, action command, tenths
  local what="$1" check="$2" action="$3" tenths="${4:-10}"
  local deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    eval "$check" && return 0
    eval "$action"
    for _ in $(seq 1 "$tenths"); do eval "$check" && return 0; sleep 0.1; done
  done
  fail "$what never showed"
}
pixel() { "$xdrive" pixel $(tab "$1" "$2"); }
ink() { "$xdrive" ink $(tab "$1" "$2") "$3"; }
shot program-connected

# The SCHEDULE tab: the black of its tick list shows, from its top to low
# down, where the SOURCE tab (shown after connecting) has a gap between its
# two black boxes.
until_shown "the SCHEDULE tab" '[ "$(pixel 270 96)$(pixel 270 300)$(pixel 150 560)" = 000000000000000000 ]' \
  '"$xdrive" click $(editor 446 34)'
# The equipment list's entries, 30 pixels apart: the server's chain, then the
# units by name: the equaliser, the converter, the distortion compressor (unit 2).
until_shown "the unit list" '[ "$(ink 80 $((107 + 30 * 3)) 150)" -gt 5 ]' 'true'
# Ticked, the unit gets a column, whose quarter that has begun is black.
until_shown "the unit's column" '[ "$(pixel 600 $(( $(row_y 0) + 10 )))" = 000000 ]' \
  '"$xdrive" click $(tab 65 $((107 + 30 * 3)))' 200
shot program-schedule-ticked

# One quarter from the line an hour after the current full hour. The
# question's box (420 x 460, grey 555555) is centred on the window; its
# "Yes" is the left of its two buttons at the bottom.
grid_x=$((380 + 40))
until_shown "the question" '[ "$("$xdrive" pixel $((wx + ww / 2 - 66)) $((wy + wh / 2 - 64)))" = 555555 ]' \
  '"$xdrive" drag $(tab $grid_x "$(row_y 4)") $(tab $grid_x $(( $(row_y 5) - 2 )))' 50
shot program-schedule-question
until_shown "the booking" 'grep -qE "reservation of product .*: accepted" "$work/sim.log"' \
  '"$xdrive" click $((wx + ww / 2 + 46)) $((wy + wh / 2 + 196))'
shot program-schedule-reserved

# The booking comes back as an own reservation, drawn in 22a5b4.
until_shown "the new reservation" '[ "$(pixel 600 $(( $(row_y 4) + 10 )))" = 22a5b4 ]' 'true'
# The account's own reservation 777 from row 8 to row 10: its cross sits at
# the right edge of the one column (380 + 860), a pixel below the block's top.
# A click while it is being cancelled does nothing, so it may be repeated.
until_shown "the cancellation" 'grep -qE "cancel of reservation 777.*: removed" "$work/sim.log"' \
  '"$xdrive" click $(tab $((380 + 860 - 8)) $(( $(row_y 8) + 7 )))'
shot program-schedule-cancelled
echo "program-schedule-test: passed"
