#!/usr/bin/env bash
# Runs a test program on a gtest name filter, after checking that each of
# the filter's patterns selects at least one test: a renamed test must not
# drop out of the pass that picks it by name without a sound. A run in
# which every selected test skipped fails too: a pass whose tests all found
# something missing (no OpenCL device, no display) has checked nothing;
# only a developer's own run that lets window tests skip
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

IFS=':' read -r -a patterns <<< "$selecting"
for pattern in "${patterns[@]}"; do
  [ -n "$pattern" ] || continue
  listing="$("$program" --gtest_list_tests "--gtest_filter=$pattern$excluding")"
  # Test names are the indented lines of the listing.
  if ! grep -q '^  ' <<< "$listing"; then
    echo "The pattern $pattern selects no test of $(basename "$program")" >&2
    exit 1
  fi
done

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
"$program" "--gtest_filter=$filter" "$@" | tee "$log" || status=$?
if [ "$status" -ne 0 ]; then
  exit "$status"
fi
# gtest's summary: "[  PASSED  ] N tests." and "[  SKIPPED ] N tests, ...".
passed="$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$log" | tail -n1)"
if [ "${ZENTROP_WINDOW_TESTS_MAY_SKIP:-}" != "1" ] && [ "${passed:-0}" -eq 0 ] &&
   grep -q '^\[  SKIPPED \] [0-9]' "$log"; then
  echo "Every test that $filter selects in $(basename "$program") skipped; none ran" >&2
  exit 1
fi
