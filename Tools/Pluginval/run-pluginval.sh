#!/usr/bin/env bash
# Validates the built plug-ins with the plug-in validator N times per format
# and reports how many runs passed.
#
#   Tools/Pluginval/run-pluginval.sh PLUGINVAL [RUNS] [AT_ONCE]
#
# PLUGINVAL is the validator's binary (Tools/Pluginval/build-pluginval.sh
# builds one from its source), RUNS the runs per format (default 20),
# AT_ONCE how many run side by side (default 2, at most 4). Each run gets
# fresh RACKWEAVE_USER_DATA / RACKWEAVE_SHARED_DATA folders and its own
# plain `xvfb-run -a` display (no window manager), at strictness 10.
# RACKWEAVE_PLUGIN_DIR names the folder holding VST3/ and VST/ (default: the
# optimised build's); RACKWEAVE_PLUGINVAL_FORMATS limits the formats
# ("VST3 VST"); the logs stay in RACKWEAVE_PLUGINVAL_LOGS (default
# build/pluginval-logs). Exits non-zero when any run failed.
set -uo pipefail

if [[ $# -lt 1 ]]; then
    sed -n '2,16p' "$0" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
validator=$(realpath "$1")
runs=${2:-20}
at_once=${3:-2}
(( at_once > 4 )) && at_once=4
(( at_once < 1 )) && at_once=1
plugins=${RACKWEAVE_PLUGIN_DIR:-$root/build/release/Client/Rackweave/Builds/Rackweave_artefacts/Release}
formats=${RACKWEAVE_PLUGINVAL_FORMATS:-VST3 VST}
logs=${RACKWEAVE_PLUGINVAL_LOGS:-$root/build/pluginval-logs}
strictness=${RACKWEAVE_PLUGINVAL_STRICTNESS:-10}
[[ -x "$validator" ]] || { echo "no validator at $validator" >&2; exit 2; }
mkdir -p "$logs"

bundle_for() {
    case "$1" in
        VST3) echo "$plugins/VST3/Rackweave.vst3" ;;
        VST)  echo "$plugins/VST/libRackweave.so" ;;
        *)    echo "unknown format $1" >&2; return 1 ;;
    esac
}

# One validation; its status goes into the log's last line.
one_run() {
    local format=$1 index=$2 bundle log data status
    bundle=$(bundle_for "$format") || return 1
    log="$logs/$format-$index.log"
    data=$(mktemp -d "${TMPDIR:-/tmp}/rkw-pluginval.XXXXXX")
    mkdir -p "$data/user" "$data/shared"
    RACKWEAVE_USER_DATA="$data/user" RACKWEAVE_SHARED_DATA="$data/shared" HOME="$data" \
        timeout --kill-after=30 900 xvfb-run -a \
        "$validator" --strictness-level "$strictness" --validate "$bundle" > "$log" 2>&1
    status=$?
    echo "exit status: $status" >> "$log"
    rm -rf "$data"
    return 0
}

for format in $formats; do
    bundle=$(bundle_for "$format") || exit 2
    [[ -e "$bundle" ]] || { echo "no $format build at $bundle" >&2; exit 2; }
done

pids=()
for format in $formats; do
    for (( i = 1; i <= runs; ++i )); do
        while (( $(jobs -rp | wc -l) >= at_once )); do
            wait -n
        done
        one_run "$format" "$i" &
        pids+=($!)
    done
done
wait

failed=0
for format in $formats; do
    passed=0
    failures=""
    for (( i = 1; i <= runs; ++i )); do
        log="$logs/$format-$i.log"
        status=$(sed -n 's/^exit status: //p' "$log" | tail -n 1)
        if [[ "$status" == 0 ]] && ! grep -q '\*\*\* FAILED' "$log"; then
            passed=$(( passed + 1 ))
        else
            failures+=" $i(exit ${status:-?})"
        fi
    done
    echo "$format: $passed of $runs runs passed${failures:+; failed:$failures}"
    (( passed == runs )) || failed=1
done
echo "logs: $logs"
exit $failed
