#!/usr/bin/env bash
# Makes the committed pictures from one rainy run of the program (scripts/headless-run.sh):
#   docs/rainfield.png          the README's picture: the run's still frame, the whole window
#   data/icons/rainfield-256.png, rainfield-48.png
#                               the icon: the same frame's surface alone, on a transparent
#                               ground, made square
#   data/icons/rainfield.ico    the Windows program's icon: the same at 256, 48, 32 and 16
# It needs the built program (make build) and a private X server (install-deps.sh pictures).
# The pictures are committed, so that building and packaging need neither.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/shell/rainfield ] || { echo "$0: no build/shell/rainfield: make build first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash scripts/headless-run.sh build/shell/rainfield "$work"
frame=$work/rainfield.png
# No time of making inside, so that a file changes only when its picture does. The comma
# parts ImageMagick's one argument.
# shellcheck disable=SC2054
plain=(-strip -define png:exclude-chunks=date,time)
convert "$frame" "${plain[@]}" docs/rainfield.png

# The background is black and nothing else is: the surface and the drops above it stay.
side=$(convert "$frame" -transparent black -trim -format '%[fx:max(w,h)]' info:)
convert "$frame" -transparent black -trim +repage -background none -gravity center \
  -extent "${side}x${side}" "$work/square.png"
mkdir -p data/icons
for size in 256 48; do
  convert "$work/square.png" -resize "${size}x${size}" "${plain[@]}" "data/icons/rainfield-$size.png"
done
convert "$work/square.png" -define icon:auto-resize=256,48,32,16 data/icons/rainfield.ico
echo "made docs/rainfield.png, data/icons/rainfield-256.png, rainfield-48.png and rainfield.ico"
