# Sourced by the bench scripts: the real program on a private virtual X
# display with Mesa's software renderer. Makes the scratch folder $work and
# sets $DISPLAY, $xvfb_pid and $app_pid; whatever it started ends, and the
# folder goes, when the script exits.

xvfb_pid="" app_pid=""
work="$(mktemp -d)"
end_session_work() {
  set +e
  stop_session
  rm -rf "$work"
}
trap end_session_work EXIT

# Starts a private display of the given size (default 1920x1080); the
# server picks a free number and writes it out.
start_display() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1920x1080}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 2; }
  export DISPLAY=":$(head -n1 "$work/display")"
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
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; fi
  app_pid="" xvfb_pid=""
}
