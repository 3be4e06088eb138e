#!/usr/bin/env bash
# Installs what is missing, builds, and starts the explorer. Arguments are
# passed to zentrop. When no argument names a device and every OpenCL
# device of the machine is a processor, it starts on the CPU engine
# (--cpu): that is many times faster there than OpenCL on the same cores
# (see README.md). Without a display it starts its own virtual one, says
# which, and ends it with the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
# Only the program and its font (a dependency of the program); the test
# command builds the test suite into the same folder.
ZENTROP_BUILD_TARGET=zentrop bash "$root/scripts/build.sh" "$root/build"

source "$root/scripts/engine_choice.sh"
if cpu_engine_wanted "$@"; then
  echo "The only OpenCL devices here are processors: starting on the CPU engine" \
       "(--cpu); --device0 chooses the first device." >&2
  set -- --cpu "$@"
fi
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
