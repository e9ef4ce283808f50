#!/usr/bin/env bash
# Runs the demo where there is no display: in a private Xvfb, answers No to the start
# question and lets it rain, with F2 tapped at a steady pace throughout, as the tests tap it
# (a key held down stops repeating once another key goes down, and a released one lets the
# rain die away). It saves an animation of 30 frames of the window and, as the still picture,
# the frame among them that is most shaded and has a drop in the air, then quits with Esc.
#   headless-run.sh PROGRAM [FOLDER]
# The pictures go to FOLDER, by default the top of the program's build tree. Where no frame
# shows a drop, the still picture is the middle frame; where none shows the rain well, a line
# on standard error says so.
set -euo pipefail
binary=$1
build=$(cd "$(dirname "$binary")/.." && pwd)
out=${2:-$build}
# The tests' measures of a frame (tools/picture/picture.h), built with the program; a test
# may give another command that measures alike (RAINFIELD_PICTURE_MEASURE).
measure=${RAINFIELD_PICTURE_MEASURE:-$build/tools/picture_measure}
# How long a key is held, as the tests hold keys (keyHoldSeconds, tests/support/desktop.h):
# the program reads keys once a frame, and on a loaded machine a frame can take over 0.1 s.
# The taps of F2 are the one exception, as in the tests (rainTapDownSeconds): they set the
# rain's pace, some seven drops a second, and a tap a frame misses only misses a drop; held
# as long, they give half the rain, and the pictures show it poorly.
hold=0.25 tapDown=0.1 tapUp=0.05
work=$(mktemp -d)
xvfb="" program="" rain=""
trap 'kill $rain $program $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT

# The private server, started once it answers a client. NOTE: with other X servers starting
# at the same moment, Xvfb has been seen to name a display number and then stop ("server
# already running"); a server that stops before it answers is started again, a few times.
StartXvfb() {
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/Xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  for _ in $(seq 300); do grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break; sleep 0.1; done
  grep -q '^[0-9][0-9]*$' "$work/display" || return 1
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
  for _ in $(seq 300); do
    xdpyinfo >/dev/null 2>&1 && return 0
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  xdpyinfo >/dev/null 2>&1
}
started=""
for _ in 1 2 3 4 5; do
  StartXvfb && { started=1; break; }
  echo "Xvfb did not start or does not answer; again. It said:" >&2
  cat "$work/Xvfb.log" >&2
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
done
[ -n "$started" ] || { echo "Xvfb could not be started" >&2; exit 1; }

# The window with this title, as X lists it; empty while there is none.
window_of() { xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t || index($0, t) { print $1; exit }'; }
wait_for() {
  for _ in $(seq 300); do w=$(window_of "$1"); [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done
  echo "rainfield did not show \"$1\"; the X server said:" >&2; cat "$work/Xvfb.log" >&2; return 1
}

"$binary" &
program=$!
# NOTE: once, on two loaded cores, the box window found was gone by the time it was focused
# (BadWindow in SetInputFocus), so the box is looked up again until a press reaches one.
answered=""
for _ in $(seq 300); do
  box=$(window_of "Start FullScreen?")
  if [ -n "$box" ] && xdotool windowfocus --sync "$box" key Escape 2>/dev/null; then
    answered=1
    break
  fi
  sleep 0.1
done
[ -n "$answered" ] || { echo "rainfield's \"Start FullScreen?\" could not be answered" >&2; exit 1; }
window=$(wait_for "Purlen 1.2")
xdotool windowfocus --sync "$window"
(while :; do xdotool keydown F2; sleep "$tapDown"; xdotool keyup F2; sleep "$tapUp"; done) &
rain=$!
# Rings take a moment to spread.
sleep 2

# Thirty frames at a time, until one of them is well shaded and shows a drop: the shading
# comes and goes as the view swings, so at some angles even rain looks flat. 'best' stays
# empty where no frame of a round shows a drop.
best="" shading=0
for _ in $(seq 8); do
  rm -f "$work"/frame*.png
  for i in $(seq -w 1 30); do import -window "$window" "$work/frame$i.png"; sleep 0.05; done
  read -r shading best < <("$measure" "$work"/frame*.png |
    awk '$4 >= 1 && $3 > top { top = $3; file = $1 } END { print top + 0, file }')
  awk -v s="$shading" 'BEGIN { exit !(s > 40) }' && break
done
kill "$rain"
wait "$rain" 2>/dev/null || true
rain=""
xdotool keyup F2
[ -n "$best" ] || best=$work/frame15.png
cp "$best" "$out/rainfield.png"
convert -delay 8 -loop 0 "$work"/frame*.png "$out/rainfield.gif"
xdotool keydown Escape; sleep "$hold"; xdotool keyup Escape
# Esc ends it at once; one that has not ended within 30 s is stopped.
for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program" 2>/dev/null; then
  echo "rainfield: it did not end on Esc within 30 s, so it was stopped" >&2
  kill "$program"
fi
wait "$program"
program=""
awk -v s="$shading" 'BEGIN { exit !(s > 40) }' ||
  echo "rainfield: no frame showed the rain well (the best was shaded $shading per mille)" >&2
echo "No display here, so rainfield ran in a private X server. Pictures:"
echo "  $out/rainfield.png"
echo "  $out/rainfield.gif"
