#!/usr/bin/env bash
# What a still window costs: starts the real binary on a private virtual X
# display with Mesa's software renderer, waits until its first frame has
# been computed and nothing changes any more, then samples the process's
# CPU time from /proc over a while and prints it as % of one core, with the
# resident size. Then the same in three more states, driven with xdotool:
# the pointer moving over the still picture, the File menu open, and the
# File > Information dialog open. Figures, not a pass or fail.
#
#   bash bench/idle_cpu.sh [binary] [seconds] [-- zentrop arguments]
#
# Defaults: build/zentrop, 10 s, CPU mode (--cpu with every hardware thread).
# ZENTROP_BENCH_DISPLAY=:N runs it on display :N (see bench/x_session.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
binary="${1:-$root/build/zentrop}"
seconds="${2:-10}"
shift $(( $# > 2 ? 2 : $# ))
[ "${1:-}" = "--" ] && shift
args=("$@")
[ ${#args[@]} -eq 0 ] && args=("--cpu$(nproc)")

[ -x "$binary" ] || { echo "no binary at $binary (build it first)" >&2; exit 2; }

source "$root/bench/x_session.sh"

start_display
start_program "$binary" "${args[@]}"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

# The process's CPU time over `seconds` while `$@` runs (when given),
# printed after the label.
sample() {
  local label="$1"; shift
  local t0 t1 s0 s1 driver=""
  t0=$(cpu_ticks)
  s0=$(date +%s.%N)
  if [ $# -gt 0 ]; then "$@" & driver=$!; fi
  sleep "$seconds"
  t1=$(cpu_ticks)
  s1=$(date +%s.%N)
  if [ -n "$driver" ]; then kill "$driver" 2>/dev/null; wait "$driver" 2>/dev/null || true; fi
  kill -0 "$app_pid" 2>/dev/null || { echo "zentrop ended early:" >&2; cat "$work/out" >&2; exit 2; }
  awk -v l="$label" -v t="$((t1 - t0))" -v hz="$ticks" -v a="$s0" -v b="$s1" 'BEGIN {
    printf "%s: %.1f %% of one core over %.1f s\n", l, 100 * t / hz / (b - a), b - a
  }'
}

sample "idle CPU"
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
awk -v rss="$rss_kb" 'BEGIN { printf "resident size: %.0f MB\n", rss * 1024 / 1e6 }'

command -v xdotool >/dev/null || { echo "no xdotool: the other states are not measured" >&2; exit 0; }
window=$(program_window "$app_pid") || { echo "no Zentrop window found" >&2; exit 2; }
read -r width height < <(xdotool getwindowgeometry --shell "$window" |
                         awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }')
cx=$((width / 2)) cy=$((height / 2))
xdotool mousemove --window "$window" "$cx" "$cy"
xdotool windowfocus --sync "$window" 2>/dev/null || true

# The pointer goes round a small square over the picture, about 100 moves
# a second, until it is stopped.
move_pointer() {
  while :; do
    for d in "0 0" "40 0" "40 40" "0 40"; do
      set -- $d
      xdotool mousemove --window "$window" $((cx + $1)) $((cy + $2))
      sleep 0.01
    done
  done
}
sample "pointer moving" move_pointer
xdotool mousemove --window "$window" "$cx" "$cy"

# Keys go to the menu bar, whose first item is File; its sixth item is
# Information.
xdotool key --delay 200 Return
sleep 2
sample "File menu open"
xdotool key --delay 200 Down Down Down Down Down Return
sleep 2
sample "Information dialog open"
xdotool key --delay 200 Escape Escape
