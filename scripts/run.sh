#!/usr/bin/env bash
# Installs what is missing, builds, and starts the explorer. Arguments are
# passed to zentrop. Without a display it starts its own virtual one.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" "$root/build"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/build/zentrop" "$@"
fi
exec "$root/build/zentrop" "$@"
