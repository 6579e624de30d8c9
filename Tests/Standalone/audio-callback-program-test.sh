#!/usr/bin/env bash
# The real standalone program, on the device without hardware, connected to
# the rack simulator: the device calls the processor back inside the
# program, so the host side's audio reaches the rack, and keeps reaching it
# while the program runs. Seen from outside, in the simulator's log of every
# AUDIO envelope it receives.
#   audio-callback-program-test.sh <standalone> <racksim> <shared data> <source root>
set -euo pipefail
program="$1" racksim="$2"
export RACKWEAVE_SHARED_DATA="$3"
root="$4"
export RACKWEAVE_DUMMY_AUDIO=1
work="$(mktemp -d)"
rig_name=audio-callback-program-test rig_remove_work=1
source "$root/Tools/XDrive/program-rig.sh"

rig_start_rack "$racksim" "$root/Tools/RackSim/scenarios/default.json" --log-streaming
rig_start_web "$root/Tools/WebStandIn"

export RACKWEAVE_USER_DATA="$work/user"
rig_demo_user "$RACKWEAVE_USER_DATA" "$sim_port"
export RACKWEAVE_WEB_URL="http://127.0.0.1:$web_port/" RACKWEAVE_DEFAULT_SERVER_ADDR=127.0.0.1 \
       RACKWEAVE_DEFAULT_AWS_ADDR=127.0.0.1 RACKWEAVE_AUTOCONNECT=1
rig_start program.log "$program"

connected() { grep -q "accepted$" "$work/sim.log"; }
streaming() { grep -q "recv AUDIO_CMD cmd GO" "$work/sim.log"; }
audio_packets() { grep -c "recv AUDIO channel" "$work/sim.log" || true; }
at_least() { [ "$(audio_packets)" -ge "$1" ]; }

wait_until 600 connected || fail "the program did not connect"
# The stream starts (GO) once the processor is being called back.
wait_until 300 streaming || fail "connected, but the stream never started: the processor is not called back"
# A block of the device's callback makes the packets of every input channel;
# a few hundred need the callback running for a while, not once.
wait_until 300 at_least 200 || fail "the rack received $(audio_packets) AUDIO packets: the processor is not called back"
# And it goes on being called.
seen=$(audio_packets)
wait_until 300 at_least $((seen + 200)) || fail "the AUDIO packets stopped at $(audio_packets) (had $seen)"
channels=$(grep "recv AUDIO channel" "$work/sim.log" | sed -E 's/.*channel ([0-9]+).*/\1/' | sort -u | tr '\n' ' ')
echo "audio-callback-program-test: $(audio_packets) AUDIO packets on channels $channels- passed"
