#!/usr/bin/env bash
# Fails when a folder includes a header of a folder above it. The folders
# depend one way: platform <- toolkit <- compute <- display <- app.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
layers=(platform toolkit compute display app)

status=0
for ((i = 0; i < ${#layers[@]} - 1; i++)); do
  above=("${layers[@]:i+1}")
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(IFS='|'; echo "${above[*]}"))/"
  if hits="$(grep -rnE "$pattern" "$root/${layers[i]}" --include='*.h' --include='*.cpp' --include='*.c')"; then
    echo "${layers[i]}/ includes a header of a layer above it:" >&2
    echo "${hits//$root\//}" >&2
    status=1
  fi
done
[ "$status" = 0 ] && echo "Layers: every include points downwards."
exit "$status"
