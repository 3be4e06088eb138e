#!/usr/bin/env bash
# Checks the include layering, installs what is missing, builds, and runs
# every test: the threaded tests in a ThreadSanitizer build, the
# memory-lifetime tests in an AddressSanitizer build, then the whole suite,
# each pass on a virtual X display of its own with Mesa's software OpenGL.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# No folder includes a header of a layer above it.
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/install-deps.sh"

source "$root/scripts/virtual_display.sh"
export LIBGL_ALWAYS_SOFTWARE=1
# A window test that finds no display fails here; only a developer's own
# run may let such tests skip.
unset ZENTROP_WINDOW_TESTS_MAY_SKIP

caches="$(mktemp -d)"
trap 'stop_virtual_display; rm -rf "$caches"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Each pass gets its own virtual display, started before its build so that
# a missing or broken Xvfb stops the run at once, not after minutes of
# compiling. It also gets its own empty caches (PoCL's compiled kernels,
# Mesa's shaders), so every run compiles as a fresh machine does and no
# result depends on what an earlier run left in the home folder.
begin_pass() {
  echo "== $1 build =="
  stop_virtual_display
  start_virtual_display 1920x1080 || exit 1
  echo "Tests run on the virtual display $DISPLAY"
  local dir
  dir="$(mktemp -d "$caches/$2.XXXXXX")"
  export XDG_CACHE_HOME="$dir/xdg" POCL_CACHE_DIR="$dir/pocl"
  mkdir -p "$XDG_CACHE_HOME" "$POCL_CACHE_DIR"
}

if [ "${ZENTROP_SKIP_TSAN:-0}" != "1" ]; then
  begin_pass ThreadSanitizer tsan
  bash "$root/scripts/build.sh" "$root/build-tsan" -DZENTROP_TSAN=ON -DZENTROP_TESTS=ON -DZENTROP_BENCH=OFF
  check_virtual_display
  # Races wholly inside third-party libraries are suppressed (see the file);
  # programs the tests start inherit the options.
  (cd "$root/build-tsan" &&
     TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt" \
     ctest --output-on-failure -j4 -L tsan)
fi

if [ "${ZENTROP_SKIP_ASAN:-0}" != "1" ]; then
  begin_pass AddressSanitizer asan
  bash "$root/scripts/build.sh" "$root/build-asan" -DZENTROP_ASAN=ON -DZENTROP_TESTS=ON -DZENTROP_BENCH=OFF
  # Memory that PoCL, LLVM and Mesa keep to the end of the process is
  # theirs; a leak in our own code still fails the pass.
  asan_ctest() {
    (cd "$root/build-asan" && ASAN_OPTIONS="halt_on_error=1 detect_leaks=1" \
       LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt print_suppressions=0" \
       ctest --output-on-failure "$@")
  }
  # LeakSanitizer's own thread tracer now and then crashes while it stops a
  # process that still has PoCL's device threads; that is a failure of the
  # tool, not a finding, so only then are the failed tests run once more. A
  # leak, a memory error or a failed test fails the pass at once.
  check_virtual_display
  if ! asan_ctest -j4 -L asan 2>&1 | tee "$caches/asan.log"; then
    if grep -q "LeakSanitizer has encountered a fatal error" "$caches/asan.log" &&
       ! grep -qE "detected memory leaks|ERROR: AddressSanitizer|\[  FAILED  \]" "$caches/asan.log"; then
      echo "LeakSanitizer's tracer crashed; running the failed tests once more"
      check_virtual_display
      asan_ctest --rerun-failed
    else
      exit 1
    fi
  fi
fi

begin_pass Release release
bash "$root/scripts/build.sh" "$root/build" -DZENTROP_TESTS=ON -DZENTROP_BENCH=ON
check_virtual_display
(cd "$root/build" && ctest --output-on-failure -j4)
