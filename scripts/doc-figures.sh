#!/usr/bin/env bash
# The figures in the docs that a build makes: the web page's download (index.html, rainfield.js
# and rainfield.wasm, each gzipped at -9 as a server would send it) in docs/web.md and
# docs/figures.md; and in docs/figures.md the first visit's whole download (the three with the
# icon, the manifest and its icon, and the service worker) and the page's eight files as the
# .zip carries them (rainfield-wasm.js too, for the page opened from a file). Writes them from a
# web build; with --check, writes nothing and fails, saying how to write them again, where a
# figure in the docs is more than 3 % off the build's.
#   doc-figures.sh [--check] WEB_FOLDER (build-web/web, as make web leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."
check=""
if [ "${1:-}" = --check ]; then check=1; shift; fi
[ $# -eq 1 ] || { echo "usage: $0 [--check] WEB_FOLDER" >&2; exit 2; }
web=$1
program="index.html rainfield.js rainfield.wasm"
visit="$program rainfield-48.png manifest.webmanifest rainfield-256.png service-worker.js"
zipped="$visit rainfield-wasm.js"
for file in $zipped; do
  [ -f "$web/$file" ] || { echo "$0: no $web/$file (make web makes it)" >&2; exit 77; }
done
# The bytes of the files named, and gzipped at -9, as "RAW PACKED".
sizes() {
  local raw=0 packed=0 file
  for file in "$@"; do
    raw=$((raw + $(wc -c <"$web/$file")))
    packed=$((packed + $(gzip -9 -n -c "$web/$file" | wc -c)))
  done
  echo "$raw $packed"
}
kb() { echo $((($1 + 500) / 1000)); }
grouped() { echo "$1" | sed -e ':a' -e 's/\B[0-9]\{3\}\>/,&/' -e 'ta'; }
escaped() { printf '%s' "$1" | sed 's/[()|]/\\&/g'; }
# shellcheck disable=SC2086 # the lists of files are meant to be split
read -r raw packed < <(sizes $program)

# Each figure as the docs give it, in arrays side by side: the doc, the pattern of its
# sentence, the build's sentence, and the build's bytes, raw and gzipped.
docs=() patterns=() texts=() raws=() packeds=()
Figure() { docs+=("$1"); patterns+=("$2"); texts+=("$3"); raws+=("$4"); packeds+=("$5"); }
Figure docs/web.md 'about [0-9]+ KB, [0-9]+ KB gzipped, the three together' \
  "about $(kb "$raw") KB, $(kb "$packed") KB gzipped, the three together" "$raw" "$packed"
Figure docs/figures.md '| download | [0-9,]+ bytes, [0-9,]+ gzipped |' \
  "| download | $(grouped "$raw") bytes, $(grouped "$packed") gzipped |" "$raw" "$packed"
# shellcheck disable=SC2086
read -r raw packed < <(sizes $visit)
Figure docs/figures.md '| download of a first visit, all it fetches | [0-9,]+ bytes, [0-9,]+ gzipped |' \
  "| download of a first visit, all it fetches | $(grouped "$raw") bytes, $(grouped "$packed") gzipped |" \
  "$raw" "$packed"
# shellcheck disable=SC2086
read -r raw packed < <(sizes $zipped)
Figure docs/figures.md '| the page in the .zip, its eight files | [0-9,]+ bytes, [0-9,]+ gzipped |' \
  "| the page in the .zip, its eight files | $(grouped "$raw") bytes, $(grouped "$packed") gzipped |" \
  "$raw" "$packed"

if [ -z "$check" ]; then
  for i in "${!docs[@]}"; do
    sed -E -i "s/$(escaped "${patterns[$i]}")/${texts[$i]}/" "${docs[$i]}"
    if ! grep -qF "${texts[$i]}" "${docs[$i]}"; then
      echo "$0: ${docs[$i]} no longer holds the sentence \"${patterns[$i]}\"" >&2
      exit 1
    fi
    echo "${docs[$i]}: ${texts[$i]}"
  done
  exit 0
fi

# Whether a stated figure is within 3 % of the build's.
near() { awk -v s="$1" -v b="$2" 'BEGIN { d = s - b; if (d < 0) d = -d; exit !(d <= 0.03 * b) }'; }
status=0
for i in "${!docs[@]}"; do
  stated=$(grep -oE "$(escaped "${patterns[$i]}")" "${docs[$i]}" || true)
  # The sentence's numbers, in its units: KB in web.md, bytes in figures.md.
  read -r statedRaw statedPacked < <(echo "$stated" | tr -d , |
                                     { grep -oE '[0-9]+' || true; } | tr '\n' ' '; echo)
  unit=1
  [ "${docs[$i]}" = docs/web.md ] && unit=1000
  if [ -z "$stated" ] || ! near "$((statedRaw * unit))" "${raws[$i]}" ||
     ! near "$((statedPacked * unit))" "${packeds[$i]}"; then
    echo "${docs[$i]} says \"${stated:-no such figure}\"; the build makes ${texts[$i]}" >&2
    status=1
  fi
done
[ $status -eq 0 ] || echo "scripts/doc-figures.sh $web writes them again" >&2
exit $status
