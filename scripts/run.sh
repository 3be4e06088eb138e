#!/usr/bin/env bash
# Installs what is missing, builds, and starts the explorer. Arguments are
# passed to zentrop. Without a display it starts its own virtual one, says
# which, and ends it with the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
# Only the program and its font (a dependency of the program); the test
# command builds the test suite into the same folder.
ZENTROP_BUILD_TARGET=zentrop bash "$root/scripts/build.sh" "$root/build"
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/build/zentrop" "$@"
fi

source "$root/scripts/virtual_display.sh"
trap stop_virtual_display EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
start_virtual_display 1920x1080
echo "Zentrop runs on the virtual display $DISPLAY; to see it, save a screenshot with:"
echo "  import -display $DISPLAY -window root zentrop.png"
status=0
"$root/build/zentrop" "$@" || status=$?
exit "$status"
