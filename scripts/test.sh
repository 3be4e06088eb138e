#!/usr/bin/env bash
# Checks the include layering, installs what is missing, builds, and runs
# every test: the threaded tests in a ThreadSanitizer build, the
# memory-lifetime tests in an AddressSanitizer build, then the whole suite,
# all under a virtual X display with Mesa's software OpenGL.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# No folder includes a header of a layer above it.
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/install-deps.sh"

export LIBGL_ALWAYS_SOFTWARE=1
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")

# Each pass gets its own empty caches (PoCL's compiled kernels, Mesa's
# shaders), so every run compiles as a fresh machine does and no result
# depends on what an earlier run left in the home folder.
caches="$(mktemp -d)"
trap 'rm -rf "$caches"' EXIT
fresh_caches() {
  local dir
  dir="$(mktemp -d "$caches/$1.XXXXXX")"
  export XDG_CACHE_HOME="$dir/xdg" POCL_CACHE_DIR="$dir/pocl"
  mkdir -p "$XDG_CACHE_HOME" "$POCL_CACHE_DIR"
}

if [ "${ZENTROP_SKIP_TSAN:-0}" != "1" ]; then
  echo "== ThreadSanitizer build =="
  bash "$root/scripts/build.sh" "$root/build-tsan" -DZENTROP_TSAN=ON -DZENTROP_TESTS=ON -DZENTROP_BENCH=OFF
  fresh_caches tsan
  (cd "$root/build-tsan" && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
     "${xvfb[@]}" ctest --output-on-failure -j4 -L tsan)
fi

if [ "${ZENTROP_SKIP_ASAN:-0}" != "1" ]; then
  echo "== AddressSanitizer build =="
  bash "$root/scripts/build.sh" "$root/build-asan" -DZENTROP_ASAN=ON -DZENTROP_TESTS=ON -DZENTROP_BENCH=OFF
  fresh_caches asan
  # Memory that PoCL, LLVM and Mesa keep to the end of the process is
  # theirs; a leak in our own code still fails the pass.
  asan_ctest() {
    (cd "$root/build-asan" && ASAN_OPTIONS="halt_on_error=1 detect_leaks=1" \
       LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt print_suppressions=0" \
       "${xvfb[@]}" ctest --output-on-failure "$@")
  }
  # LeakSanitizer's own thread tracer now and then crashes while it stops a
  # process that still has PoCL's device threads; that is a failure of the
  # tool, not a finding, so only then are the failed tests run once more. A
  # leak, a memory error or a failed test fails the pass at once.
  if ! asan_ctest -j4 -L asan 2>&1 | tee "$caches/asan.log"; then
    if grep -q "LeakSanitizer has encountered a fatal error" "$caches/asan.log" &&
       ! grep -qE "detected memory leaks|ERROR: AddressSanitizer|\[  FAILED  \]" "$caches/asan.log"; then
      echo "LeakSanitizer's tracer crashed; running the failed tests once more"
      asan_ctest --rerun-failed
    else
      exit 1
    fi
  fi
fi

echo "== Release build =="
bash "$root/scripts/build.sh" "$root/build" -DZENTROP_TESTS=ON -DZENTROP_BENCH=ON
fresh_caches release
(cd "$root/build" && "${xvfb[@]}" ctest --output-on-failure -j4)
