#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need.
#   scripts/install-deps.sh [GROUP...]     groups: linux (the default), fuzz, web, windows
# Runs apt-get as root, or through sudo for another user; skips what is installed.
set -euo pipefail
groups=("$@")
[ ${#groups[@]} -eq 0 ] && groups=(linux)
packages=()
for group in "${groups[@]}"; do
  case "$group" in
    linux)
      packages+=(g++ cmake ninja-build pkg-config libsdl2-dev libgtk-3-dev zlib1g-dev
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xauth x11-utils xdotool matchbox-window-manager imagemagick fonts-ipafont-gothic
        ffmpeg sox shared-mime-info libglib2.0-bin desktop-file-utils) ;;
    fuzz)
      packages+=(clang libclang-rt-14-dev cmake ninja-build zlib1g-dev) ;;
    # The browser edition: emscripten, and headless Chromium driven through selenium.
    web)
      packages+=(emscripten cmake ninja-build python3 chromium chromium-driver python3-selenium
        fonts-ipafont-gothic) ;;
    windows)
      # The MinGW-w64 cross compilers (posix threads) with zlib, googletest's sources for
      # the cross-built suites, wine, and what wine-run.sh runs it on: Xvfb, a PulseAudio
      # null sink (parec records it), a Japanese locale and font, ImageMagick for screenshots.
      packages+=(cmake ninja-build g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
        googletest wine wine64 xvfb xauth x11-utils imagemagick fonts-ipafont-gothic locales
        pulseaudio pulseaudio-utils) ;;
    *) echo "install-deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
for group in "${groups[@]}"; do
  # wine shows the Japanese texts only under a Japanese system locale.
  # Listed in /etc/locale.gen, so that a later locale-gen keeps it.
  if [ "$group" = windows ] && ! locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$'; then
    grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
      echo 'ja_JP.UTF-8 UTF-8' | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo[@]}" locale-gen >/dev/null
  fi
done
exit 0
