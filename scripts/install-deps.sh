#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need.
#   scripts/install-deps.sh [GROUP...]     groups: linux (the default), fuzz, web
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
    *) echo "install-deps.sh: unknown group $group" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
