# Finds the program's window by its process id, for the window tests and
# the bench scripts: prints the X window id (decimal) of the first
# top-level window of process PID whose title starts with "Zentrop",
# waiting up to SECONDS (default 60) for it to appear on $DISPLAY. Returns
# 1 when none appears in time or the process has ended.
#
# Only a mapped window counts: the window has its title and process id a
# moment before it is mapped, and keys sent or focus given to it then fail.
#
#   source scripts/program_window.sh; program_window PID [SECONDS]
#   bash scripts/program_window.sh PID [SECONDS]
#
# The process tells it from other programs' windows on the same display
# (test windows are called "zentrop-test", and xdotool matches titles
# ignoring case), the title from any other window of the process. A search
# is tried again when it fails, as it does when some window goes away while
# it runs.
program_window() {
  local pid="$1" deadline=$((SECONDS + ${2:-60})) found
  while :; do
    found="$(xdotool search --all --onlyvisible --pid "$pid" --name '^Zentrop' 2>/dev/null | head -n1)" || true
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  program_window "$@"
fi
