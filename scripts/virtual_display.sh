# Sourced by the scripts that need an X display: starts a private Xvfb and
# makes sure a client can reach it, or says what is missing.
#
#   start_virtual_display [WIDTHxHEIGHT] [:N]
#       starts Xvfb on display :N, or on a free number it picks when no :N
#       is given, and exports DISPLAY once xdpyinfo can connect to it; sets
#       virtual_display_pid. Returns 1 with a message on standard error
#       when Xvfb or xdpyinfo is not on PATH, :N is taken or the server
#       does not answer. Ends the server an earlier call started.
#   check_virtual_display
#       returns 1 with a message when $DISPLAY no longer answers.
#   stop_virtual_display
#       ends the server started here, if any (call it from an EXIT trap).

virtual_display_pid=""
virtual_display_log=""

start_virtual_display() {
  local size="${1:-1920x1080}" wanted="${2:-}" tool
  for tool in Xvfb xdpyinfo; do
    if ! command -v "$tool" >/dev/null; then
      echo "No virtual display: $tool is not on PATH (Debian package" \
           "$([ "$tool" = Xvfb ] && echo xvfb || echo x11-utils))." >&2
      return 1
    fi
  done
  if [ -n "$wanted" ] && DISPLAY="$wanted" xdpyinfo >/dev/null 2>&1; then
    echo "No virtual display: $wanted is already in use." >&2
    return 1
  fi
  stop_virtual_display
  # -noreset: by default the server resets whenever its last client leaves,
  # and a client connecting meanwhile is refused ("cannot open display").
  # Tests start and end clients one after another (the program, zenity,
  # xdotool), so on a busy machine such a gap would fail them at random.
  # -r: no key repeat. A tool stalled between a key's press and release
  # would otherwise type it again, into whatever window comes up next.
  virtual_display_log="$(mktemp)"
  local number_file="$virtual_display_log.display"
  if [ -n "$wanted" ]; then
    Xvfb "$wanted" -screen 0 "${size}x24" -nolisten tcp -noreset -r >"$virtual_display_log" 2>&1 &
    virtual_display_pid=$!
    echo "${wanted#:}" >"$number_file"
  else
    # Xvfb takes a free number itself and writes it once it accepts clients.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset -r 3>"$number_file" >"$virtual_display_log" 2>&1 &
    virtual_display_pid=$!
  fi
  # Generous: a loaded machine may take many seconds to start the server.
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    # The server that answers must be ours, still running.
    if [ -s "$number_file" ] && DISPLAY=":$(head -n1 "$number_file")" xdpyinfo >/dev/null 2>&1 &&
       kill -0 "$virtual_display_pid" 2>/dev/null; then
      export DISPLAY=":$(head -n1 "$number_file")"
      rm -f "$number_file"
      return 0
    fi
    kill -0 "$virtual_display_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$number_file"
  if kill -0 "$virtual_display_pid" 2>/dev/null; then
    echo "No virtual display: Xvfb ${wanted:+on $wanted }runs but no client could connect within 30 s." >&2
  else
    echo "No virtual display: Xvfb ${wanted:+on $wanted }failed to start:" >&2
  fi
  tail -n 20 "$virtual_display_log" >&2
  stop_virtual_display
  return 1
}

check_virtual_display() {
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "The virtual display $DISPLAY no longer answers." >&2
    [ -n "$virtual_display_log" ] && tail -n 20 "$virtual_display_log" >&2
    return 1
  fi
}

stop_virtual_display() {
  if [ -n "$virtual_display_pid" ]; then
    kill "$virtual_display_pid" 2>/dev/null || true
    wait "$virtual_display_pid" 2>/dev/null || true
  fi
  [ -n "$virtual_display_log" ] && rm -f "$virtual_display_log"
  virtual_display_pid="" virtual_display_log=""
  return 0
}
