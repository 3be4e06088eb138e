#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the threaded tests
# in a ThreadSanitizer build, the memory-lifetime tests in an
# AddressSanitizer build, then the whole suite, all under a virtual X
# display with Mesa's software OpenGL.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

export LIBGL_ALWAYS_SOFTWARE=1
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")

if [ "${ZENTROP_SKIP_TSAN:-0}" != "1" ]; then
  echo "== ThreadSanitizer build =="
  bash "$root/scripts/build.sh" "$root/build-tsan" -DZENTROP_TSAN=ON -DZENTROP_BENCH=OFF
  (cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
     "${xvfb[@]}" ctest --output-on-failure -j4 -L tsan)
fi

if [ "${ZENTROP_SKIP_ASAN:-0}" != "1" ]; then
  echo "== AddressSanitizer build =="
  bash "$root/scripts/build.sh" "$root/build-asan" -DZENTROP_ASAN=ON -DZENTROP_BENCH=OFF
  (cd "$root/build-asan" && ASAN_OPTIONS="halt_on_error=1 detect_leaks=1" \
     "${xvfb[@]}" ctest --output-on-failure -j4 -L asan)
fi

echo "== Release build =="
bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && "${xvfb[@]}" ctest --output-on-failure -j4)
