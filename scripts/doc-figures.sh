#!/usr/bin/env bash
# The figures in the docs that a build makes: the web page's download (index.html, rainfield.js
# and rainfield.wasm, each gzipped at -9 as a server would send it) in docs/web.md and
# docs/figures.md. Writes them from a web build; with --check, writes nothing and fails,
# saying how to write them again, where a figure in the docs is more than 3 % off the build's.
#   doc-figures.sh [--check] WEB_FOLDER (build-web/web, as make web leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
check=""
if [ "${1:-}" = --check ]; then check=1; shift; fi
[ $# -eq 1 ] || { echo "usage: $0 [--check] WEB_FOLDER" >&2; exit 2; }
web=$1
raw=0 packed=0
for file in index.html rainfield.js rainfield.wasm; do
  [ -f "$web/$file" ] || { echo "$0: no $web/$file (make web makes it)" >&2; exit 77; }
  raw=$((raw + $(wc -c <"$web/$file")))
  packed=$((packed + $(gzip -9 -n -c "$web/$file" | wc -c)))
done
kb() { echo $((($1 + 500) / 1000)); }
grouped() { echo "$1" | sed -e ':a' -e 's/\B[0-9]\{3\}\>/,&/' -e 'ta'; }

# Each figure as the docs give it: the file, the text before the numbers, and the numbers.
webText="about $(kb $raw) KB, $(kb $packed) KB gzipped, the three together"
figuresText="| download | $(grouped $raw) bytes, $(grouped $packed) gzipped |"
webPattern='about [0-9]+ KB, [0-9]+ KB gzipped, the three together'
figuresPattern='| download | [0-9,]+ bytes, [0-9,]+ gzipped |'

if [ -z "$check" ]; then
  sed -E -i "s/$(printf '%s' "$webPattern" | sed 's/[()|]/\\&/g')/$webText/" docs/web.md
  sed -E -i "s/$(printf '%s' "$figuresPattern" | sed 's/[()|]/\\&/g')/$figuresText/" docs/figures.md
  if ! grep -qF "$webText" docs/web.md || ! grep -qF "$figuresText" docs/figures.md; then
    echo "$0: the docs no longer hold the figures' sentences" >&2
    exit 1
  fi
  echo "docs/web.md: $webText"
  echo "docs/figures.md: $figuresText"
  exit 0
fi

# Whether a stated figure is within 3 % of the build's.
near() { awk -v s="$1" -v b="$2" 'BEGIN { d = s - b; if (d < 0) d = -d; exit !(d <= 0.03 * b) }'; }
status=0
stated=$(grep -oE "$(printf '%s' "$webPattern" | sed 's/[()|]/\\&/g')" docs/web.md || true)
read -r statedRaw statedPacked < <(echo "$stated" | { grep -oE '[0-9]+' || true; } | tr '\n' ' '; echo)
if [ -z "$stated" ] || ! near "${statedRaw}000" "$raw" || ! near "${statedPacked}000" "$packed"; then
  echo "docs/web.md says \"${stated:-no download size}\"; the build makes $webText" >&2
  status=1
fi
stated=$(grep -oE "$(printf '%s' "$figuresPattern" | sed 's/[()|]/\\&/g')" docs/figures.md || true)
read -r statedRaw statedPacked < <(echo "$stated" | tr -d , | { grep -oE '[0-9]+' || true; } | tr '\n' ' '; echo)
if [ -z "$stated" ] || ! near "$statedRaw" "$raw" || ! near "$statedPacked" "$packed"; then
  echo "docs/figures.md says \"${stated:-no download size}\"; the build makes $figuresText" >&2
  status=1
fi
[ $status -eq 0 ] || echo "scripts/doc-figures.sh $web writes them again" >&2
exit $status
