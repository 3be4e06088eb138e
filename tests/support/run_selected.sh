#!/usr/bin/env bash
# Runs a test program on a gtest name filter, after checking that each of
# the filter's patterns selects at least one test: a renamed test must not
# drop out of the pass that picks it by name without a sound. A pattern
# whose selected tests all skipped fails the run too: tests that all found
# something missing (no OpenCL device, no display) have checked nothing.
# Only a developer's own run that lets window tests skip
# (ZENTROP_WINDOW_TESTS_MAY_SKIP=1) may end so.
# Usage: run_selected.sh PROGRAM FILTER [further arguments to PROGRAM]
set -euo pipefail
program="$1"
filter="$2"
shift 2

# "A*:B.*-C.*": the patterns before the first '-' select, those after it
# exclude; a selecting pattern counts only the tests the exclusions leave.
selecting="${filter%%-*}"
excluding=""
if [ "$selecting" != "$filter" ]; then
  excluding="-${filter#*-}"
fi

# The full names of the tests in a --gtest_list_tests listing, one a line:
# suites start a line and end in '.', their tests follow indented.
test_names() {
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'
}

IFS=':' read -r -a patterns <<< "$selecting"
selected=()
for pattern in "${patterns[@]}"; do
  [ -n "$pattern" ] || continue
  names="$("$program" --gtest_list_tests "--gtest_filter=$pattern$excluding" | test_names)"
  if [ -z "$names" ]; then
    echo "The pattern $pattern selects no test of $(basename "$program")" >&2
    exit 1
  fi
  selected+=("$pattern" "$names")
done

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
"$program" "--gtest_filter=$filter" "$@" | tee "$log" || status=$?
if [ "$status" -ne 0 ] || [ "${ZENTROP_WINDOW_TESTS_MAY_SKIP:-}" = "1" ]; then
  exit "$status"
fi
for ((i = 0; i < ${#selected[@]}; i += 2)); do
  ran=0
  while IFS= read -r name; do
    if grep -qF "[       OK ] $name (" "$log"; then
      ran=1
      break
    fi
  done <<< "${selected[i + 1]}"
  if [ "$ran" -eq 0 ]; then
    echo "Every test that ${selected[i]} selects in $(basename "$program") skipped; none ran" >&2
    status=1
  fi
done
exit "$status"
