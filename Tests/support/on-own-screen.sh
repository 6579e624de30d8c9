#!/usr/bin/env bash
# Runs a test program on an X screen of its own, for tests that inject input
# and need the keyboard focus and the pointer to stay theirs: on the display
# that the other GUI test programs share, any of their windows may take the
# focus or cover the window under test at any moment.
#   on-own-screen.sh <program> [arguments...]
# Listing a program's tests needs no screen.
set -uo pipefail
case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac
source "$(dirname "${BASH_SOURCE[0]}")/own-screen.sh"
folder="$(mktemp -d "${TMPDIR:-/tmp}/rkw-own-screen.XXXXXX")"
trap 'stop_own_screen; rm -rf "$folder"' EXIT
start_own_screen "$(basename "$1")" 1024 768 "$folder" > /dev/null
"$@"
