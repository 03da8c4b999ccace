#!/usr/bin/env bash
# Runs inside xvfb-run: a recording window played with the mouse (xdotool) through the bottle
# pick and onto a flavour bottle in the 3D scene until it pours, then one press dragged off a
# bottle, then ended as a window manager would (SIGTERM).
#   drive_record.sh SILLAGE TRACE DATA_DIR LOG RECORDING
# Exit codes: 0 played, 10 the bottle pick never showed, 11 no window, 12 no flavour pick.
set -u
bin=$1 trace=$2 data=$3 log=$4 recording=$5

extra_args=(--record "$recording")
source "$(dirname "$0")/drive_common.sh"

# The window is 720x1280 like the canvas: a bottle's button at (114, 890), OK at (360, 1140);
# on the table two flavour bottles stand at about (232, 640) and (487, 640).
for attempt in 1 2 3 4 5 6; do
  sleep 0.8
  xdotool mousemove --window "$win" 114 890 click 1
  sleep 0.8
  xdotool mousemove --window "$win" 360 1140 click 1
  wait_for '"type":"FlavorPick"' 2 && break
done
wait_for '"type":"FlavorPick"' 1 || finish 12
# The bottles take taps once they have come in: tapped again until one pours (a pulse).
pulses() { grep -c '"kind":"haptic"' "$trace"; }
for attempt in 1 2 3 4 5 6 7 8; do
  before=$(pulses)
  xdotool mousemove --window "$win" 232 640 mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 1
  (($(pulses) > before)) && break
done
# Pressed on a bottle and let go beside it: no pour.
xdotool mousemove --window "$win" 487 640 mousedown 1
sleep 0.3
xdotool mousemove --window "$win" 360 1000 mouseup 1
sleep 0.5
finish 0
