# Sourced by the bench scripts: the real program on a virtual X display with
# Mesa's software renderer. The display is the one ZENTROP_BENCH_DISPLAY
# names (:N), used as it is when a server answers there and otherwise
# started there, or else a private one on a free number. Makes the scratch
# folder $work and sets $DISPLAY and $app_pid; whatever it started ends,
# and the folder goes, when the script exits.

source "$(dirname "${BASH_SOURCE[0]}")/../scripts/virtual_display.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/program_window.sh"

app_pid=""
work="$(mktemp -d)"
end_session_work() {
  set +e
  stop_session
  rm -rf "$work"
}
trap end_session_work EXIT

# Opens the display, of the given size (default 1920x1080) when started here.
start_display() {
  local given="${ZENTROP_BENCH_DISPLAY:-}"
  if [ -n "$given" ] && DISPLAY="$given" xdpyinfo >/dev/null 2>&1; then
    export DISPLAY="$given"
  else
    start_virtual_display "${1:-1920x1080}" ${given:+"$given"} || return 2
  fi
  echo "Running on display $DISPLAY" >&2
  export LIBGL_ALWAYS_SOFTWARE=1
  export POCL_CACHE_DIR="$work/pocl"
}

# Starts the binary with the given arguments, its output in $work/out, and
# waits until it is still: the first frame has been computed and shown, and
# no more are requested (no animation runs without input).
start_program() {
  "$@" >"$work/out" 2>&1 &
  app_pid=$!
  # Generous: on a busy machine the first frame may take a minute or more.
  for _ in $(seq 1800); do
    grep -qs "^Frame time " "$work/out" && break
    kill -0 "$app_pid" 2>/dev/null || { echo "zentrop ended early:" >&2; cat "$work/out" >&2; return 2; }
    sleep 0.1
  done
  grep -qs "^Frame time " "$work/out" || { echo "no frame within 180 s" >&2; return 2; }
  sleep 3
}

# Ends the program and the display, whichever were started.
stop_session() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true; fi
  app_pid=""
  stop_virtual_display
}
