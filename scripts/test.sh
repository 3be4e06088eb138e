#!/usr/bin/env bash
# Checks the include layering, installs what is missing, checks the tools
# the window tests start, builds, and runs every test: the threaded tests in
# a ThreadSanitizer build, the memory-lifetime tests in an AddressSanitizer
# build, then the whole suite, each pass on a virtual X display of its own
# with Mesa's software OpenGL. Every pass runs even when an earlier one had
# failures; the last line sums the three ("N passed, N failed"), and the
# exit code is non-zero when any test failed or a step could not run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# No folder includes a header of a layer above it.
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/install-deps.sh"

# Every program the window tests start, checked now rather than after the
# builds: the virtual display and its check, the private displays some
# tests start, the tool that drives windows and the file dialog.
missing=()
for tool in Xvfb:xvfb xdpyinfo:x11-utils xdotool:xdotool zenity:zenity; do
  if ! command -v "${tool%%:*}" >/dev/null; then
    echo "The window tests need ${tool%%:*} (Debian package ${tool#*:}), which is not on PATH." >&2
    missing+=("${tool%%:*}")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Not run: ${missing[*]} missing"
  exit 1
fi

source "$root/scripts/virtual_display.sh"
export LIBGL_ALWAYS_SOFTWARE=1
# A window test that finds no display fails here; only a developer's own
# run may let such tests skip.
unset ZENTROP_WINDOW_TESTS_MAY_SKIP

caches="$(mktemp -d)"
passed=0 failed=0
# The step that runs now; named in the last line when the run stops in it.
step=""
finish() {
  local status=$?
  stop_virtual_display
  rm -rf "$caches"
  if [ -n "$step" ]; then
    echo "Stopped: $step did not complete ($passed passed, $failed failed before it)"
    [ "$status" -ne 0 ] || status=1
  else
    echo "$passed passed, $failed failed"
  fi
  exit "$status"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Adds the counts of one ctest run, from its log, to the run's totals;
# with "passes" as $2, only its passed tests. ctest ends with
# "N% tests passed, F tests failed out of T".
count_results() {
  local line total fails
  line="$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n1)" || true
  if [ -z "$line" ]; then
    echo "No test results in $(basename "$1")" >&2
    return 1
  fi
  total="${line##* out of }"
  fails="$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<< "$line")"
  passed=$((passed + total - fails))
  [ "${2:-}" = passes ] || failed=$((failed + fails))
}

# Each pass gets its own virtual display, started before its build so that
# a missing or broken Xvfb stops the run at once, not after minutes of
# compiling. It also gets its own empty caches (PoCL's compiled kernels,
# Mesa's shaders), so every run compiles as a fresh machine does and no
# result depends on what an earlier run left in the home folder.
begin_pass() {
  echo "== $1 build =="
  step="the $1 pass"
  stop_virtual_display
  start_virtual_display 1920x1080 || exit 1
  echo "Tests run on the virtual display $DISPLAY"
  local dir
  dir="$(mktemp -d "$caches/$2.XXXXXX")"
  export XDG_CACHE_HOME="$dir/xdg" POCL_CACHE_DIR="$dir/pocl"
  mkdir -p "$XDG_CACHE_HOME" "$POCL_CACHE_DIR"
}

# Runs ctest in build folder $1 with the further arguments, its output also
# kept in $caches/$2.log; true when every test passed.
run_ctest() {
  local dir="$1" log="$caches/$2.log"
  shift 2
  check_virtual_display || exit 1
  local status=0
  (cd "$dir" && ctest --output-on-failure "$@") 2>&1 | tee "$log" || status=$?
  return "$status"
}

if [ "${ZENTROP_SKIP_TSAN:-0}" != "1" ]; then
  begin_pass ThreadSanitizer tsan
  bash "$root/scripts/build.sh" "$root/build-tsan" -DZENTROP_TSAN=ON -DZENTROP_TESTS=ON -DZENTROP_BENCH=OFF
  # Races wholly inside third-party libraries are suppressed (see the file);
  # programs the tests start inherit the options.
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt" \
    run_ctest "$root/build-tsan" tsan -j4 -L tsan || true
  count_results "$caches/tsan.log"
fi

if [ "${ZENTROP_SKIP_ASAN:-0}" != "1" ]; then
  begin_pass AddressSanitizer asan
  bash "$root/scripts/build.sh" "$root/build-asan" -DZENTROP_ASAN=ON -DZENTROP_TESTS=ON -DZENTROP_BENCH=OFF
  # Memory that PoCL, LLVM and Mesa keep to the end of the process is
  # theirs; a leak in our own code still fails the pass.
  export ASAN_OPTIONS="halt_on_error=1 detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt print_suppressions=0"
  # LeakSanitizer's own thread tracer now and then crashes while it stops a
  # process that still has PoCL's device threads; that is a failure of the
  # tool, not a finding, so only then are the failed tests run once more
  # (and counted by that second run). A leak, a memory error or a failed
  # test counts as a failure at once.
  if ! run_ctest "$root/build-asan" asan -j4 -L asan &&
     grep -q "LeakSanitizer has encountered a fatal error" "$caches/asan.log" &&
     ! grep -qE "detected memory leaks|ERROR: AddressSanitizer|\[  FAILED  \]" "$caches/asan.log"; then
    echo "LeakSanitizer's tracer crashed; running the failed tests once more"
    run_ctest "$root/build-asan" asan-rerun --rerun-failed || true
    count_results "$caches/asan.log" passes
    count_results "$caches/asan-rerun.log"
  else
    count_results "$caches/asan.log"
  fi
  unset ASAN_OPTIONS LSAN_OPTIONS
fi

begin_pass Release release
bash "$root/scripts/build.sh" "$root/build" -DZENTROP_TESTS=ON -DZENTROP_BENCH=ON
run_ctest "$root/build" release -j4 || true
count_results "$caches/release.log"
step=""
[ "$failed" -eq 0 ]
