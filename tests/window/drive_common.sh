# Shared by the window drivers; source it after setting bin, trace, data and log, with the game's
# extra arguments in extra_args. Starts the game in the background and finds its window.

LC_ALL=C.UTF-8 "$bin" --trace "$trace" --data-dir "$data" "${extra_args[@]}" >"$log" 2>&1 &
pid=$!

# Waits up to $2 seconds for the trace to hold $1.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -q "$1" "$trace" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# Ends the game as a window manager would (SIGTERM) and exits with $1.
finish() {
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
  echo "exit: $?" >>"$log"
  exit "$1"
}

wait_for '"type":"PerfumeBottlePick"' 60 || finish 10
win=$(xdotool search --sync --onlyvisible --name '^Sillage' | head -1)
[[ -n $win ]] || finish 11
