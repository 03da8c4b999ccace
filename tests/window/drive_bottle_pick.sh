#!/usr/bin/env bash
# Runs inside xvfb-run: plays the bottle pick in a real window with the mouse (xdotool), then
# ends the game as a window manager would (SIGTERM, which SDL turns into a quit event).
#   drive_bottle_pick.sh SILLAGE TRACE DATA_DIR LOG
# Exit codes: 0 the flavour pick started, 10 the bottle pick never showed, 11 no window,
# 12 the clicks did not get the game to the flavour pick.
set -u
bin=$1 trace=$2 data=$3 log=$4

extra_args=()
source "$(dirname "$0")/drive_common.sh"
echo "title: $(xdotool getwindowname "$win")" >>"$log"

# The canvas is 720x1280 and the window is that size: the first bottle's button sits at
# (114, 890) from the window's top-left, the OK button at (360, 1140). The panel fades in first,
# so the clicks are tried again until the flavour pick starts.
for attempt in 1 2 3 4 5 6; do
  sleep 0.8
  xdotool mousemove --window "$win" 114 890 click 1
  sleep 0.8
  xdotool mousemove --window "$win" 360 1140 click 1
  if wait_for '"type":"FlavorPick"' 2; then
    echo "flavour pick after $attempt attempt(s)" >>"$log"
    # Both title properties, the legacy one and the UTF-8 one.
    xprop -id "$win" WM_NAME _NET_WM_NAME >>"$log" 2>/dev/null
    finish 0
  fi
done
finish 12
