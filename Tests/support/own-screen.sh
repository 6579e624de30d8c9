# Sourced by the program tests that drive or read a screen: they need one
# screen of a known size and a 24-bit depth (pictures read back, windows
# placed by pixel), which the caller's display may not have (xvfb-run's
# default screen is 640x480 at 8 bits). Each starts an X server of its own.
#   start_own_screen <test name> <width> <height> <work folder>
# Exports DISPLAY; the server ends with the shell that started it (call
# stop_own_screen from the test's own exit trap). The screen has the settings
# a desktop publishes when RKW_DISPLAY_SETTINGS names their manager
# (display-settings.sh).
own_screen_pid=""
source "$(dirname "${BASH_SOURCE[0]}")/display-settings.sh"

start_own_screen() {
  local name="$1" width="$2" height="$3" folder="$4"
  if ! command -v Xvfb > /dev/null; then
    echo "$name: needs an X screen of ${width}x${height} at 24 bits of its own, and Xvfb is not installed (package xvfb)" >&2
    exit 1
  fi
  local number_file="$folder/own-screen.display"
  : > "$number_file"
  # -displayfd: the server picks a free display and writes its number there.
  Xvfb -displayfd 9 -screen 0 "${width}x${height}x24" -nolisten tcp 9> "$number_file" > "$folder/own-screen.log" 2>&1 &
  own_screen_pid=$!
  local tenths=0
  until grep -qE '^[0-9]+$' "$number_file" 2> /dev/null; do
    if ! kill -0 "$own_screen_pid" 2> /dev/null; then
      echo "$name: could not start its own X screen of ${width}x${height}x24: $(tail -5 "$folder/own-screen.log")" >&2
      exit 1
    fi
    [ "$tenths" -lt 300 ] || { echo "$name: its own X screen did not come up within 30 s" >&2; exit 1; }
    sleep 0.1; tenths=$((tenths + 1))
  done
  export DISPLAY=":$(head -1 "$number_file")"
  start_display_settings
  echo "$name: on its own X screen $DISPLAY (${width}x${height}x24)"
}

stop_own_screen() {
  stop_display_settings
  if [ -n "$own_screen_pid" ]; then
    kill "$own_screen_pid" 2> /dev/null || true
    wait "$own_screen_pid" 2> /dev/null || true
    own_screen_pid=""
  fi
}
