# Sourced where a display for the tests is started (Tools/test.sh,
# own-screen.sh): runs the display's settings manager, rkw_display_settings
# (see Tests/support/DisplaySettingsMain.cpp), named by RKW_DISPLAY_SETTINGS,
# until stop_display_settings. Without it, or when it cannot start, the tests
# run as before and the framework asks gsettings instead.
display_settings_pid=""

start_display_settings() {
  [ -n "${RKW_DISPLAY_SETTINGS:-}" ] && [ -x "$RKW_DISPLAY_SETTINGS" ] || return 0
  local ready=""
  # It says "ready" once it holds the settings, before any test reads them.
  coproc display_settings { exec "$RKW_DISPLAY_SETTINGS"; }
  display_settings_pid=$display_settings_PID
  read -r -t 30 ready <&"${display_settings[0]}" || true
  [ "$ready" = ready ] || echo "the display's settings manager did not start; the tests ask gsettings" >&2
}

stop_display_settings() {
  if [ -n "$display_settings_pid" ]; then
    kill "$display_settings_pid" 2> /dev/null || true
    wait "$display_settings_pid" 2> /dev/null || true
    display_settings_pid=""
  fi
}
