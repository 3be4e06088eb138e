#!/usr/bin/env bash
# Configures and builds Zentrop into build/ (or the folder given as $1, with
# any further CMake options after it). With ZENTROP_BUILD_TARGET set, only
# that target and what it needs are built.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$dir" -j"$(nproc)" ${ZENTROP_BUILD_TARGET:+--target "$ZENTROP_BUILD_TARGET"}
