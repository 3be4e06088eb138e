#!/usr/bin/env bash
# Runs a test program on a gtest name filter, after checking that each of
# the filter's patterns selects at least one test: a renamed test must not
# drop out of the pass that picks it by name without a sound.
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
exec "$program" "--gtest_filter=$filter" "$@"
