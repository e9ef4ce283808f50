#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the benchmarks need and this machine lacks.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev libxrandr-dev libxtst-dev
  libxfixes-dev
  libgtest-dev libbenchmark-dev clang-format
  # The tests start their own X servers: Xvfb for most, Xorg with the dummy driver where the
  # display mode must really change. SDL's message boxes on X11 draw with the server's core
  # fonts, so xfonts-base is needed for them to appear at all.
  xvfb xauth xfonts-base x11-utils x11-xserver-utils xdotool xserver-xorg-core xserver-xorg-video-dummy
  # A window manager, for the tests that minimise and restore the window as a desktop does.
  openbox
  imagemagick
  # The Windows build: MinGW-w64's compilers in the posix thread model (the one GoogleTest
  # builds with), GoogleTest's sources to build for Windows, and Wine to run what is built.
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
