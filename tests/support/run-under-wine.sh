#!/usr/bin/env bash
# Runs a Windows console program under Wine, in a Wine prefix of its own made for this run in
# a temporary folder and removed after it (never the user's ~/.wine). Mono and Gecko are off,
# so that nothing asks to be downloaded, and so is Wine's menu builder, so that nothing is
# written outside the prefix; the prefix's wineserver ends with the run. Gives back the
# program's exit code.
set -uo pipefail
prefix=$(mktemp -d "${TMPDIR:-/tmp}/rainfield-wine-XXXXXX") || exit 1
export WINEPREFIX=$prefix
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEDEBUG=-all
# A console program needs no display, and Wine's first start would show its set-up on one.
unset DISPLAY WAYLAND_DISPLAY
trap 'wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; rm -rf "$prefix"' EXIT
wine "$@"
