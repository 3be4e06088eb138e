#!/usr/bin/env bash
# Key-to-picture latency of a menu key, for one build or several side by
# side: each round starts every binary in turn on its own private virtual X
# display (Mesa's software renderer), opens the File menu, and moves its
# highlight with Down and Up sent through XTEST; zentrop_key_latency grabs
# the window until the picture changes. Prints each round's median per
# binary, then the median of the rounds. The machine may be shared: compare
# builds only within one run, where they take turns.
#
#   bash bench/key_latency.sh [-r rounds] [-n presses] BINARY [BINARY ...] [-- zentrop arguments]
#
# Defaults: 3 rounds, 20 presses, CPU mode (--cpu with every hardware
# thread). The grabbing tool is build/bench/zentrop_key_latency, or
# $ZENTROP_KEY_LATENCY. ZENTROP_BENCH_DISPLAY=:N runs it on display :N (see
# bench/x_session.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds=3 presses=20 binaries=()
while [ $# -gt 0 ]; do
  case "$1" in
    -r) rounds="$2"; shift 2 ;;
    -n) presses="$2"; shift 2 ;;
    --) shift; break ;;
    *) binaries+=("$1"); shift ;;
  esac
done
args=("$@")
[ ${#args[@]} -eq 0 ] && args=("--cpu$(nproc)")
[ ${#binaries[@]} -gt 0 ] || binaries=("$root/build/zentrop")
tool="${ZENTROP_KEY_LATENCY:-$root/build/bench/zentrop_key_latency}"
[ -x "$tool" ] || { echo "no latency tool at $tool (build zentrop_key_latency)" >&2; exit 2; }
for b in "${binaries[@]}"; do
  [ -x "$b" ] || { echo "no binary at $b" >&2; exit 2; }
done
command -v xdotool >/dev/null || { echo "xdotool is needed" >&2; exit 2; }

source "$root/bench/x_session.sh"

# One round's median for one binary, appended to $work/medians.<index>.
measure() {
  local index="$1" binary="$2" window
  if ! start_display || ! start_program "$binary" "${args[@]}"; then
    echo "round $round  $binary: no figure (the program did not start)"
    stop_session
    return 0
  fi
  if ! window=$(program_window "$app_pid"); then
    echo "round $round  $binary: no figure (no Zentrop window found)"
    stop_session
    return 0
  fi
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  # Keys go to the menu bar, whose first item is File. Sent without
  # --window, so through XTEST like the measured keys.
  xdotool key Return
  sleep 1
  "$tool" "$window" "$presses" Down Up >"$work/presses" || true
  stop_session
  local line
  line=$(grep '^median' "$work/presses" || echo "median none")
  echo "round $round  $binary: $line"
  awk '/^median/ { print $2 }' "$work/presses" >>"$work/medians.$index"
}

for round in $(seq "$rounds"); do
  for i in "${!binaries[@]}"; do
    measure "$i" "${binaries[$i]}"
  done
done

for i in "${!binaries[@]}"; do
  sort -n "$work/medians.$i" 2>/dev/null |
    awk -v b="${binaries[$i]}" '{ v[NR] = $1 } END {
      if (NR == 0) { printf "%s: no figures\n", b; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s: median of round medians %.1f ms (rounds:", b, m
      for (j = 1; j <= NR; ++j) printf " %.1f", v[j]
      printf ")\n" }'
done
