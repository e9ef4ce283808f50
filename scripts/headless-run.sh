#!/usr/bin/env bash
# Runs the demo where there is no display: in a private Xvfb, answers No to the start
# question, lets it rain a few seconds (with F2 held for a while), saves a picture and an
# animation of the window, and quits with Esc.
set -euo pipefail
binary=$1
out=$(cd "$(dirname "$binary")/.." && pwd)
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

# The window with this title, as X lists it; empty while there is none.
window_of() { xwininfo -root -tree | awk -v t="\"$1\":" '$2 == t || index($0, t) { print $1; exit }'; }
wait_for() {
  for _ in $(seq 100); do w=$(window_of "$1"); [ -n "$w" ] && { echo "$w"; return 0; }; sleep 0.1; done
  echo "rainfield did not show \"$1\"" >&2; return 1
}

"$binary" &
program=$!
box=$(wait_for "Start FullScreen?")
xdotool windowfocus --sync "$box" key Escape
window=$(wait_for "Purlen 1.2")
xdotool windowfocus --sync "$window"
sleep 2
xdotool keydown F2; sleep 1.5; xdotool keyup F2
for i in $(seq -w 1 30); do import -window "$window" "$work/frame$i.png"; sleep 0.05; done
cp "$work/frame15.png" "$out/rainfield.png"
convert -delay 8 -loop 0 "$work"/frame*.png "$out/rainfield.gif"
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait "$program"
echo "No display here, so rainfield ran in a private X server. Pictures:"
echo "  $out/rainfield.png"
echo "  $out/rainfield.gif"
