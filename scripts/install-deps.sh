#!/usr/bin/env bash
# Installs, with apt-get (through sudo when not root), what the named groups need and this
# machine lacks:
#   run       what the program needs to run
#   build     what building it needs, with its tests and benchmarks (the build tree has both)
#   pictures  what make run needs where there is no display: a private X server to run in,
#             keys sent to it and pictures taken of it (scripts/make-pictures.sh too)
#   windows   what make windows needs
#   test      what make test needs besides: the X servers, a window manager, Wine, and the
#             checks of the packages
#   package   what make package needs besides
#   web       what make web and the web page's tests need: emscripten, GoogleTest's sources,
#             Chromium, Firefox ESR, WebKit (its WebDriver and MiniBrowser), node and npm, a
#             private X server with a window manager for the headed browsers, Mesa's GL,
#             and the tests' puppeteer-core (npm ci in tests/web, at the version its lock file
#             pins; it uses the installed Chromium and downloads none)
# Usage: scripts/install-deps.sh GROUP...
# The systems' tables are read through the name given to names (below), which shellcheck
# does not follow.
# shellcheck disable=SC2034
set -euo pipefail

declare -A debian fedora arch
debian[run]="libsdl2-2.0-0 libgl1 libglu1-mesa libgl1-mesa-dri libx11-6 libxrandr2 xfonts-base"
# The build tree checks the sources' format too, with clang-format, and the shell scripts
# with shellcheck.
debian[build]="cmake g++ make pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libx11-dev
  libxrandr-dev libxtst-dev libxfixes-dev libgtest-dev libbenchmark-dev clang-format shellcheck"
debian[pictures]="xvfb xauth x11-utils xdotool imagemagick"
# MinGW-w64's compilers in the posix thread model (the one GoogleTest builds with), and
# GoogleTest's sources to build for Windows.
debian[windows]="g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest"
# Xvfb for most tests, Xorg with the dummy driver where the display mode must really change.
# SDL's message boxes on X11 draw with the server's core fonts (xfonts-base, in run). openbox
# minimises and restores as a desktop does; xrandr lays out two monitors. weston and Xwayland
# are a Wayland desktop, and KWin (kwin-wayland, nested on Xvfb) is KDE's. Wine runs the
# Windows program. lintian, desktop-file-validate, man and unzip check the packages.
# dbus-x11's dbus-launch is what starts a session bus of its own for a program on a display
# that has none, as desktops with it installed do (the test that none is left behind needs it
# there).
debian[test]="xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick xserver-xorg-core
  xserver-xorg-video-dummy openbox weston xwayland kwin-wayland wine wine64 lintian
  desktop-file-utils man-db unzip dbus-x11"
# Packages whose recommendations are a desktop of their own (kwin-common recommends all of
# plasma-desktop) are installed without them.
bare=" kwin-wayland "
# dpkg-shlibdeps works out the Debian package's dependencies from the libraries it links.
debian[package]="dpkg-dev"
# GoogleTest's sources for the model's tests built with em++. npm is asked for only where no
# npm is on the machine: a node from elsewhere brings its own, and Debian's npm conflicts with it.
# Firefox and WebKit are tested headed on Xvfb with openbox (headless Firefox has no WebGL),
# drawing with Mesa's llvmpipe; WebKit through its WebDriver, driving the MiniBrowser that
# libwebkit2gtk-4.1-0 ships. xset turns the server's key repeat off for a history key.
debian[web]="emscripten chromium nodejs googletest firefox-esr webkit2gtk-driver
  libwebkit2gtk-4.1-0 xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick openbox
  libgl1-mesa-dri"

# For a machine without apt-get; these names have not been tried.
fedora[run]="SDL2 mesa-libGL mesa-libGLU mesa-dri-drivers libX11 libXrandr xorg-x11-fonts-misc"
fedora[build]="cmake gcc-c++ make pkgconf-pkg-config SDL2-devel mesa-libGL-devel
  mesa-libGLU-devel libX11-devel libXrandr-devel libXtst-devel libXfixes-devel gtest-devel
  google-benchmark-devel clang-tools-extra ShellCheck"
fedora[pictures]="xorg-x11-server-Xvfb xorg-x11-xauth xwininfo xdpyinfo xdotool ImageMagick"
fedora[windows]="mingw64-gcc-c++ mingw32-gcc-c++"
fedora[test]="xorg-x11-server-Xvfb xorg-x11-xauth xwininfo xdpyinfo xdotool ImageMagick
  xorg-x11-server-Xorg xorg-x11-drv-dummy openbox weston xorg-x11-server-Xwayland kwin-wayland
  wine desktop-file-utils man-db unzip dbus-x11"
fedora[package]="dpkg-dev"
fedora[web]="emscripten chromium nodejs npm firefox webkit2gtk4.1 xorg-x11-server-Xvfb
  xorg-x11-xauth xprop xset xdotool ImageMagick openbox mesa-dri-drivers"
arch[run]="sdl2 mesa glu libx11 libxrandr xorg-fonts-misc"
arch[build]="cmake gcc make pkgconf sdl2 mesa glu libx11 libxrandr libxtst libxfixes gtest
  benchmark clang shellcheck"
arch[pictures]="xorg-server-xvfb xorg-xauth xorg-xwininfo xorg-xdpyinfo xdotool imagemagick"
arch[windows]="mingw-w64-gcc"
arch[test]="xorg-server-xvfb xorg-xauth xorg-xwininfo xorg-xdpyinfo xdotool imagemagick
  xorg-server xf86-video-dummy openbox weston xorg-xwayland kwin wine desktop-file-utils man-db
  unzip dbus"
arch[package]="dpkg"
arch[web]="emscripten chromium nodejs npm firefox webkit2gtk-4.1 xorg-server-xvfb xorg-xauth
  xorg-xprop xorg-xset xdotool imagemagick openbox mesa"

[ $# -gt 0 ] || { echo "usage: $0 GROUP... (run build pictures windows test package web)" >&2; exit 2; }
for group in "$@"; do
  [ -n "${debian[$group]:-}" ] || { echo "$0: no group \"$group\"" >&2; exit 2; }
done

# The names of the groups' packages in one of the tables, each once.
names() {
  local -n table=$1
  shift
  local group name
  local -A seen=()
  local all=()
  for group in "$@"; do
    for name in ${table[$group]}; do
      [ -n "${seen[$name]:-}" ] || all+=("$name")
      seen[$name]=1
    done
  done
  echo "${all[*]}"
}

if ! command -v apt-get >/dev/null 2>&1; then
  {
    echo "rainfield: this machine has no apt-get, so $0 cannot install what is needed for: $*."
    echo "Install it with the system's own package manager (these names have not been tried):"
    echo "  Fedora: sudo dnf install $(names fedora "$@")"
    echo "  Arch:   sudo pacman -S --needed $(names arch "$@")"
    case " $* " in *" windows "* | *" test "* | *" package "*)
      echo "The Windows build needs GoogleTest's sources in /usr/src/googletest, and the package"
      echo "checks of make test are Debian's (lintian): those steps are made for Debian." ;;
    esac
    echo "Then run make again with SKIP_DEPS=1."
  } >&2
  exit 1
fi

missing=()
for p in $(names debian "$@"); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
case " $* " in *" web "*) command -v npm >/dev/null 2>&1 || missing+=(npm) ;; esac

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  plain=() lean=()
  for p in "${missing[@]}"; do
    case "$bare" in *" $p "*) lean+=("$p") ;; *) plain+=("$p") ;; esac
  done
  # Through env, as sudo starts its command with an environment of its own.
  [ ${#plain[@]} -eq 0 ] ||
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${plain[@]}"
  [ ${#lean[@]} -eq 0 ] ||
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "${lean[@]}"
fi

# The web tests' node modules, exactly as the lock file has them, once for each change of it.
case " $* " in *" web "*)
  web_tests="$(cd "$(dirname "$0")/../tests/web" && pwd)"
  if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-lock.json"; then
    (cd "$web_tests" && npm ci --ignore-scripts --no-audit --no-fund &&
      cp package-lock.json node_modules/.installed-lock.json)
  fi ;;
esac
