#!/usr/bin/env bash
# make install and make uninstall: puts what a build tree's install rules name under
# $DESTDIR$PREFIX, or takes it away again, through sudo where that is not writable here.
#   install.sh install|uninstall BUILD PREFIX
# Uninstalling removes the files that an installation from the same build tree and prefix
# holds, then rainfield's own folders (lib/rainfield, share/doc/rainfield) once empty; folders
# that other programs share (bin, share/man/man6, ...) stay, as do files of their own there.
set -euo pipefail
action=$1 build=$2 prefix=$3
destdir=${DESTDIR:-}
case $prefix in
  /*) ;;
  *) echo "$0: PREFIX must be an absolute path, not \"$prefix\"" >&2; exit 2 ;;
esac
root=$destdir$prefix

# The nearest folder that exists: the installation writes there first.
existing=$root
while [ ! -e "$existing" ]; do existing=$(dirname "$existing"); done
sudo=""
if [ "$(id -u)" -ne 0 ] && [ ! -w "$existing" ]; then
  sudo="sudo"
  echo "$root is not writable here, so through sudo"
fi

case $action in
  install)
    # The build tree keeps its programs with their symbols; the installed ones need none.
    $sudo env DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" --strip
    # Run by root, the installation left its list of files to root in the build tree.
    [ -z "$sudo" ] || $sudo chown "$(id -u):$(id -g)" "$build/install_manifest.txt"
    ;;
  uninstall)
    # What the installation holds, from an installation into an empty folder.
    staged=$(mktemp -d)
    trap 'rm -rf "$staged"' EXIT
    DESTDIR=$staged cmake --install "$build" --prefix "$prefix" >/dev/null
    (cd "$staged$prefix" && find . ! -type d) | while read -r file; do
      target=$root/${file#./}
      if [ -e "$target" ] || [ -L "$target" ]; then
        $sudo rm -f -- "$target"
        echo "-- Removed: $target"
      fi
    done
    # Deepest first, so that a folder is empty by the time it is tried.
    (cd "$staged$prefix" && find . -depth -mindepth 1 -type d -name rainfield) |
      while read -r folder; do
        target=$root/${folder#./}
        if [ -d "$target" ]; then $sudo rmdir --ignore-fail-on-non-empty -- "$target"; fi
      done
    ;;
  *)
    echo "usage: $0 install|uninstall BUILD PREFIX" >&2
    exit 2
    ;;
esac
