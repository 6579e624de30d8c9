#!/usr/bin/env bash
# The demo in the real standalone program: the demo rack (its scenario, the
# web stand-in, the demo account), driven with the pointer (XTest):
#  - SOURCE shows the server's tree, and a double-click on
#    "Sessions/Demo Session/Take 1 - Drums.wav" loads it into Ch 1/2 (its
#    waveform is drawn);
#  - on BOUNCE, "Bounce" sends START_BOUNCE for the loaded file, and the
#    bounce's result is downloaded by itself into the download folder as a
#    whole WAV file of the demo's bounce length.
# Writes the window at each step to the pictures folder.
#   demo-program-test.sh <standalone> <racksim> <xdrive> <shared data> <source root> <pictures folder>
set -euo pipefail
program="$1" racksim="$2" xdrive="$3"
export RACKWEAVE_SHARED_DATA="$4"
root="$5" pictures="$6"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
rig_name=demo-program-test rig_remove_work=1
source "$root/Tools/XDrive/program-rig.sh"
source "$root/Tests/support/own-screen.sh"
# The rig's processes end before the screen they draw on; then every wait.
trap 'for p in "${rig_pids[@]}"; do kill "$p" 2> /dev/null || true; done; stop_own_screen; rig_cleanup' EXIT
# The window is placed and read by pixel: a screen of a known size.
start_own_screen demo-program-test 1600 1200 "$work"
mkdir -p "$pictures"

rig_start_rack "$racksim" "$root/Tools/RackSim/scenarios/demo.json"
rig_start_web "$root/Tools/WebStandIn"

export RACKWEAVE_USER_DATA="$work/user"
downloads="$work/downloads"
mkdir -p "$RACKWEAVE_USER_DATA/app" "$downloads"
rig_demo_user "$RACKWEAVE_USER_DATA" "$sim_port" "recorderWavDir=\"$downloads\""
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="20"/>\n  <VALUE name="windowY" val="20"/>\n</PROPERTIES>\n' \
  > "$RACKWEAVE_USER_DATA/app/app.settings"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/" RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1 \
       RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1 RACKWEAVE_AUTOCONNECT=1
rig_start program.log "$program"

wait_until 600 main_window_up || fail "the program's window did not appear"
read -r wx wy <<< "$(main_window)"
shoot() { "$xdrive" shot "$1" "$wx" "$wy" 1332 928; }
wait_until 600 grep -q "recv AUDIO_CMD cmd GO" "$work/sim.log" || fail "the program did not connect"

# ---- SOURCE: a double-click on the first take loads it into Ch 1/2 ---------------------
# Ch 1's lane, where a loaded file's waveform runs along the middle in red.
waveform_drawn() {
  local rgb r g
  rgb=$("$xdrive" pixel $((wx + 800)) $((wy + 165)))
  r=$((16#${rgb:0:2})) g=$((16#${rgb:2:2}))
  [ "$r" -gt 150 ] && [ "$g" -lt 110 ]
}
waveform_drawn && fail "Ch 1 shows a waveform before anything was loaded"
# The tree fills once the server's status has come; the editor may also move
# to another tab once as the connection completes, so the presses repeat.
loaded=0
for _ in $(seq 1 20); do
  "$xdrive" click $((wx + 182)) $((wy + 61))
  "$xdrive" click $((wx + 212)) $((wy + 202)) click $((wx + 212)) $((wy + 202))
  if wait_until 100 waveform_drawn; then loaded=1; break; fi
done
shoot "$pictures/demo-program-loaded.png"
[ "$loaded" = 1 ] || fail "a double-click on \"Take 1 - Drums.wav\" drew no waveform in Ch 1"

# ---- BOUNCE: the loaded file is listed; "Bounce" renders it and the result comes down ----
# "Bounce" sends START_BOUNCE only with a file loaded in the channel table
# (else it says "No file loaded"). The presses repeat until it is sent, in
# case the tab had not shown yet; each waits long enough for a press that a
# busy program handles late, since a second press would cancel the bounce.
bounce_sent() { grep -q "recv START_BOUNCE" "$work/sim.log"; }
for _ in $(seq 1 20); do
  "$xdrive" click $((wx + 361)) $((wy + 61))
  "$xdrive" click $((wx + 365)) $((wy + 695))
  if wait_until 100 bounce_sent; then break; fi
done
shoot "$pictures/demo-program-bounce-tab.png"
bounce_sent || fail "\"Bounce\" sent no START_BOUNCE"
bounced() { [ -f "$downloads/Bounce-1.wav" ]; }
wait_until 600 bounced || { shoot "$pictures/demo-program-bounced.png"; fail "the bounce's result was not downloaded"; }
# Complete: the download replaces its temporary file only once it has ended.
python3 - "$downloads/Bounce-1.wav" << 'PY' || fail "the downloaded bounce is not the demo's 8 s of 24-bit stereo"
import sys, wave
w = wave.open(sys.argv[1])
got = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
print("demo-program-test: Bounce-1.wav", got)
sys.exit(0 if got == (2, 3, 48000, 8 * 48000) else 1)
PY
shoot "$pictures/demo-program-bounced.png"
echo "demo-program-test: passed"
