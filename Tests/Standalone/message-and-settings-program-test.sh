#!/usr/bin/env bash
# The real standalone program, on the device without hardware, against the
# rack simulator and the web stand-in, driven with the pointer (XTest):
#  - the server's splash text shows over the editor without holding it: its
#    "Close" button puts it away, and on the next connection "Disconnect"
#    (pressed on the CONNECTION tab while the text shows) ends the connection
#    and takes the text with it;
#  - the "Output Device..." dialog's "Mute audio input" toggle lets the input
#    through; the choice is in app.settings before the program ends, and the
#    run on the device without hardware leaves the stored device alone.
# Writes the window and the dialog at each step to the pictures folder.
#   message-and-settings-program-test.sh <standalone> <racksim> <xdrive> <shared data> <source root> <pictures folder>
set -euo pipefail
program="$1" racksim="$2" xdrive="$3"
export RACKWEAVE_SHARED_DATA="$4"
root="$5" pictures="$6"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
rig_name=message-and-settings-program-test rig_remove_work=1
source "$root/Tools/XDrive/program-rig.sh"
mkdir -p "$pictures"

# ---- the simulator (a splash text 2.5 s into every connection), the web stand-in, the program
python3 - "$root/Tools/RackSim/scenarios/default.json" "$work/scenario.json" << 'EOF'
import json, sys
scenario = json.load(open(sys.argv[1]))
scenario["faults"] = [{ "action": "splash_screen", "at_ms": 2500,
                        "text": "Scheduled maintenance tonight from 22:00 to 23:00. Save your chains before then." }]
json.dump(scenario, open(sys.argv[2], "w"))
EOF
rig_start_rack "$racksim" "$work/scenario.json"

rig_start_web "$root/Tools/WebStandIn"

# The demo account, no tour, the window at a known place, and the user's own
# sound card as the stored device.
export RACKWEAVE_USER_DATA="$work/user"
user_xml="$RACKWEAVE_USER_DATA/Application Support/Tallowmere/Rackweave/user.xml"
app_settings="$RACKWEAVE_USER_DATA/app/app.settings"
mkdir -p "$(dirname "$user_xml")" "$RACKWEAVE_USER_DATA/app"
# One rack entry, so that "Connect" has a known place.
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<user>\r\n  <settings email="demo@rackweave.test" password="ZGVtbw==" server="0" showWizard="no"/>\r\n  <serverListings>\r\n    <serverInfo name="Rack Simulator" ipAddr="127.0.0.1" port="%s" awsAddr="127.0.0.1" awsPort="%s"/>\r\n  </serverListings>\r\n</user>\r\n' \
  "$sim_port" "$sim_port" > "$user_xml"
card='&lt;DEVICESETUP deviceType=&quot;ALSA&quot; audioOutputDeviceName=&quot;Studio card&quot;/&gt;'
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="20"/>\n  <VALUE name="windowY" val="20"/>\n  <VALUE name="audioSetup" val="%s"/>\n</PROPERTIES>\n' \
  "$card" > "$app_settings"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/" RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1 \
       RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1 RACKWEAVE_AUTOCONNECT=1
"$program" > "$work/program.log" 2>&1 &
program_pid=$!
rig_pids+=("$program_pid")

# ---- windows on the display --------------------------------------------------------
wait_until 600 main_window_up || fail "the program's window did not appear"
read -r wx wy <<< "$(main_window)"
# The editor's origin inside the window (below the title bar), and the tab's.
ex=$((wx + 1)) ey=$((wy + 28))
tx=$((ex + 25)) ty=$((ey + 51))
shoot() { "$xdrive" shot "$1" "$wx" "$wy" 1332 928; }

connections() { grep -c "accepted$" "$work/sim.log" || true; }
closed() { grep -c "connection [0-9]* closed" "$work/sim.log" || true; }
streaming() { [ "$(grep -c "recv AUDIO_CMD cmd GO" "$work/sim.log" || true)" -ge "$1" ]; }
splashes() { [ "$(grep -c "fault: splash_screen" "$work/sim.log" || true)" -ge "$1" ]; }
closed_times() { [ "$(closed)" -ge "$1" ]; }

# The message box: 400 x 200 in the middle of the editor, filled 555555.
bx=$((ex + 465)) by=$((ey + 350))
box_shown() { [ "$("$xdrive" pixel $((bx + 6)) $((by + 194)))" = "555555" ]; }
box_gone() { ! box_shown; }
close_button() { "$xdrive" click $((bx + 337)) $((by + 167)); }
# The CONNECTION tab's button, and "Connect" / "Disconnect" below the one rack radio.
connection_tab() { "$xdrive" click $((tx + 60)) $((ty - 17)); }
connect_button() { "$xdrive" click $((tx + 215)) $((ty + 364)); }

# ---- 1. the splash text, then "Close" -----------------------------------------------
wait_until 600 streaming 1 || fail "the program did not connect"
wait_until 100 splashes 1 || fail "the simulator sent no splash text"
wait_until 50 box_shown || fail "the splash text did not show"
shoot "$pictures/program-server-message.png"
# Nothing is modal: the CONNECTION tab opens under the text.
connection_tab
sleep 0.5
shoot "$pictures/program-server-message-over-connection-tab.png"
box_shown || fail "the text went away when a tab was chosen"
close_button
wait_until 50 box_gone || fail "Close did not put the text away"
shoot "$pictures/program-server-message-closed.png"

# ---- 2. "Disconnect" while the text shows, on the next connection -------------------
connect_button
wait_until 100 closed_times 1 || fail "Disconnect did not end the first connection"
connect_button
wait_until 300 streaming 2 || fail "the program did not connect again"
wait_until 100 splashes 2 || fail "the simulator sent no splash text on the second connection"
wait_until 50 box_shown || fail "the splash text did not show on the second connection"
connection_tab
sleep 0.5
box_shown || fail "the text went away when a tab was chosen"
connect_button
wait_until 100 closed_times 2 || fail "Disconnect did not work while the text showed"
wait_until 50 box_gone || fail "the text stayed after the disconnection"
shoot "$pictures/program-server-message-dropped.png"

# ---- 3. the audio dialog's mute toggle ------------------------------------------------
grep -q 'name="shouldMuteInput" val="0"' "$app_settings" && fail "the input was unmuted before the test"
"$xdrive" click $((wx + 1332 - 200 + 55)) $((wy + 14))
wait_until 50 has_popups 1 || fail "the Output Device... dialog did not open"
read -r _ dx dy dw dh <<< "$(popups | tail -n 1)"
"$xdrive" shot "$pictures/program-audio-dialog-muted.png" "$dx" "$dy" "$dw" "$dh"
# "Mute audio input" lines up with the selector's rows at 0.35 of the width.
"$xdrive" click $((dx + dw * 35 / 100 + 12)) $((dy + 24))
unmuted_stored() { grep -q 'name="shouldMuteInput" val="0"' "$app_settings"; }
# The settings file is written 3 s after a change.
wait_until 100 unmuted_stored || fail "the unmuted input was not stored"
"$xdrive" shot "$pictures/program-audio-dialog-unmuted.png" "$dx" "$dy" "$dw" "$dh"
"$xdrive" key Escape
wait_until 50 no_popups || fail "Escape did not close the dialog"

# ---- 4. a quit request; what the settings hold afterwards ---------------------------
kill -TERM "$program_pid"
timeout 60 tail --pid="$program_pid" -f /dev/null || fail "the program did not quit within 60 s"
status=0
wait "$program_pid" || status=$?
[ "$status" -eq 0 ] || fail "the program exited with $status"
unmuted_stored || fail "the exit stored the input as muted again"
# The settings file keeps an XML value as a child element.
grep -A2 'name="audioSetup"' "$app_settings" | grep -q 'audioOutputDeviceName="Studio card"' \
  || fail "the run on the device without hardware replaced the stored device: $(grep -A2 audioSetup "$app_settings")"
grep -q 'Dummy' "$app_settings" && fail "the device without hardware was stored: $(grep -A2 audioSetup "$app_settings")"
echo "message-and-settings-program-test: passed"
