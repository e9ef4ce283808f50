#!/usr/bin/env bash
# Starts the demo. Without a display it runs in a private Xvfb instead, answers the start
# question, lets it rain a few seconds, saves pictures and quits with Esc.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=build/shell/rainfield
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$binary"
fi
# The private X server, the keys sent to it and the pictures need a few more packages.
[ -n "${SKIP_DEPS:-}" ] || bash scripts/install-deps.sh pictures
exec bash scripts/headless-run.sh "$binary"
