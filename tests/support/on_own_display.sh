#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, ended with it: tests
# that type keys and move the pointer then share the display with no other
# test program, whose windows could take the keyboard focus or cover theirs.
# Usage: on_own_display.sh COMMAND [ARGUMENTS...]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/virtual_display.sh"
trap stop_virtual_display EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
if ! start_virtual_display 1920x1080; then
  # Without a display the window tests fail, or skip where that is allowed.
  if [ "${ZENTROP_WINDOW_TESTS_MAY_SKIP:-}" != "1" ]; then
    exit 1
  fi
  unset DISPLAY
fi
status=0
"$@" || status=$?
exit "$status"
