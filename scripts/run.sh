#!/usr/bin/env bash
# Installs what is missing, builds, and starts the explorer. Arguments are
# passed to zentrop. Without a display it starts its own virtual one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
# Only the program and its font (a dependency of the program); the test
# command builds the test suite into the same folder.
ZENTROP_BUILD_TARGET=zentrop bash "$root/scripts/build.sh" "$root/build"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/build/zentrop" "$@"
fi
exec "$root/build/zentrop" "$@"
