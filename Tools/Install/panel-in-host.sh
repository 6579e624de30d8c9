#!/usr/bin/env bash
# Inside an installed system: hosts the installed VST3 plug-in with
# rackweave-plugin-host under a virtual screen, logs in to a rack simulator
# through a web stand-in (both on loopback), inserts a unit on the EQUIPMENT tab
# with the pointer and checks that its panel shows the installed pictures. No
# RACKWEAVE_* variable is set: the plug-in finds its data folders itself, and
# the web address comes from the user's webservice.xml.
#   panel-in-host.sh <tools folder> <pictures folder> [VST3 bundle]
set -euo pipefail
tools="$1" pictures="$2" bundle="${3:-/usr/lib/vst3/Rackweave.vst3}"
mkdir -p "$pictures"
export HOME="$(mktemp -d)"
for v in $(env | sed -n 's/^\(RACKWEAVE_[A-Z_]*\)=.*/\1/p'); do unset "$v"; done
work="$HOME/work"; mkdir -p "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; wait 2> /dev/null || true; }
trap cleanup EXIT
fail() {
  echo "panel-in-host: $*" >&2
  [ -n "${wx:-}" ] && "$xdrive" shot "$pictures/plugin-failed.png" "$wx" "$wy" 1332 900 || true
  for f in sim.log web.log host.log xvfb.log; do echo "--- $f" >&2; tail -n 30 "$work/$f" >&2 || true; done
  exit 1
}
wait_until() { # tenths of a second, command...
  local tenths="$1"; shift
  for _ in $(seq 1 "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A screen of our own.
for n in $(seq 90 120); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$n"
xdrive="$tools/rkw_xdrive"
wait_until 100 "$xdrive" windows > /dev/null 2>&1 || fail "the virtual screen did not start"

"$tools/rackweave-racksim" --scenario "$tools/scenarios/equipment-tab.json" --port 0 > "$work/sim.log" 2>&1 &
pids+=($!)
wait_until 200 grep -q "listening on" "$work/sim.log" || fail "the simulator did not start"
sim_port=$(grep -m1 "listening on" "$work/sim.log" | sed -E 's/.*port ([0-9]+).*/\1/')
python3 "$tools/web/web_standin.py" --script "$tools/web/demo-accounts.json" --set RACKSIM_PORT="$sim_port" --port 0 \
  --record "$work/web-requests.jsonl" > "$work/web.log" 2>&1 &
pids+=($!)
wait_until 200 grep -q "^port " "$work/web.log" || fail "the web stand-in did not start"
web_port=$(grep -m1 "^port " "$work/web.log" | sed -E 's/^port ([0-9]+).*/\1/')

# The user's own files: the demo account, the service's rack list as an
# earlier start stored it, and the service's address. The CONNECTION tab lays
# out its rack choices once, as it is built, from the stored list; the list the
# plug-in fetches as it starts replaces it with the same rack, and a host that
# opens the editor at once may well build the tab before that fetch returns.
data="$HOME/.config/Application Support/Tallowmere/Rackweave"
mkdir -p "$data"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="demo@rackweave.test" password="ZGVtbw==" server="0" showWizard="no"/>\r\n  <serverListings>\r\n    <serverInfo name="Rack Simulator" ipAddr="127.0.0.1" port="%s" awsAddr="127.0.0.1" awsPort="%s"/>\r\n  </serverListings>\r\n</user>\r\n' \
  "$sim_port" "$sim_port" > "$data/user.xml"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<webService url="http://127.0.0.1:%s/" credential=""/>\n' "$web_port" \
  > "$data/webservice.xml"

"$tools/rackweave-plugin-host" "$bundle" > "$work/host.log" 2>&1 &
pids+=($!)
main_window() { "$xdrive" windows | awk '$4 >= 1300 { print $2, $3; exit }'; }
main_window_up() { [ -n "$(main_window)" ]; }
wait_until 600 main_window_up || fail "the plug-in's editor did not appear"
wait_until 100 grep -q "^hosting Rackweave" "$work/host.log" || fail "the host did not load the installed plug-in"
read -r wx wy <<< "$(main_window)"
shoot() { "$xdrive" shot "$1" "$wx" "$wy" 1332 900; }
shoot "$pictures/plugin-connection-tab.png"

# With the one rack, "Connect" stands right below it.
connect_at() { local c; c=$("$xdrive" pixel $((wx + 240)) $((wy + 440))); [ $((16#${c:0:2})) -ge 56 ]; }
wait_until 300 connect_at || fail "the CONNECTION tab did not show the stored rack list"

# Log in: the demo account's password typed in as a user would (no credential
# store here), then "Connect"; the rack then starts the stream.
"$xdrive" click $((wx + 270)) $((wy + 214)) key d key e key m key o
"$xdrive" click $((wx + 240)) $((wy + 440))
wait_until 600 grep -q "recv AUDIO_CMD cmd GO" "$work/sim.log" || { shoot "$pictures/plugin-not-connected.png"; fail "the plug-in did not connect"; }

# The EQUIPMENT tab, then "+", "Compressors" and its first row, the UA_1176
# (as the standalone program's EQUIPMENT test does).
popups() { "$xdrive" windows | awk '$4 < 1300'; }
popup_count() { popups | wc -l; }
has_popups() { [ "$(popup_count)" -ge "$1" ]; }
no_popups() { [ "$(popup_count)" -eq 0 ]; }
tx=$((wx + 26)) ty=$((wy + 79))
opened=0
for _ in $(seq 1 20); do
  "$xdrive" click $((wx + 271)) $((wy + 61))
  "$xdrive" click $((tx + 99)) $((ty + 132))
  if wait_until 30 has_popups 1; then opened=1; break; fi
done
[ "$opened" = 1 ] || fail "the insert menu did not open"
read -r _ mx my _ _ <<< "$(popups | head -n 1)"
"$xdrive" move $((mx + 50)) $((my + 13))
wait_until 50 has_popups 2 || fail "the Compressors sub-menu did not open"
read -r _ sx sy _ _ <<< "$(popups | tail -n 1)"
"$xdrive" click $((sx + 100)) $((sy + 12))
wait_until 200 grep -qE "recv CONFIGURE rows \(4,4\)$" "$work/sim.log" || fail "the rack did not receive the unit"
wait_until 50 no_popups || fail "the menu stayed open"
slot_shown() { [ "$("$xdrive" green $((tx + 36)) $((ty + 72)) 128 123)" -gt 100 ]; }
wait_until 100 slot_shown || fail "the chain row did not show the inserted unit"
shoot "$pictures/plugin-panel.png"
# The UA_1176 background's meter face is the one light area of the panel; with
# no pictures found the panel is drawn dark there.
light() { local c; c=$("$xdrive" pixel $((wx + 858)) $((wy + 535))); [ $((16#${c:0:2})) -gt 200 ] && [ $((16#${c:2:2})) -gt 200 ]; }
light || fail "the panel shows no pictures (meter face $("$xdrive" pixel $((wx + 858)) $((wy + 535))))"
echo "panel-in-host: the installed plug-in built the UA_1176 panel from its installed pictures"
