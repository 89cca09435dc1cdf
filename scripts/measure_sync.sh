#!/bin/sh
# Measures how closely the player presents frames on its sound: plays a 20 s demo movie
# (60 frames a second, 16-bit stereo) on SDL's dummy drivers with a present log, then
# prints, over the frames shown, the median and the worst of (audio position - due
# position) in ms, where frame k is due at k * 1000 / 60 ms of sound, and the standard
# deviation of the intervals between presents.
#
# usage: scripts/measure_sync.sh [BUILD_DIR] [--container qem|gor|lub]
set -e
build=${1:-build}
shift || true
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/korvel-tool" demo "$dir/demo.mov" --seconds 20 "$@" >/dev/null
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$build/korvel" -i "$dir/demo.mov" -np -nl \
  --present-log "$dir/present.log"
awk -F '\t' '
  $1 >= 0 {
    n++; late[n] = $3 - $1 * 1000 / 60
    if (n > 1) { d = $2 - prev; m++; sum += d; sq += d * d }
    prev = $2; dropped = $4
  }
  END {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (late[j] < late[i]) { t = late[i]; late[i] = late[j]; late[j] = t }
    median = n % 2 ? late[(n + 1) / 2] : (late[n / 2] + late[n / 2 + 1]) / 2
    mean = sum / m
    printf "frames shown %d, dropped %d\n", n, dropped
    printf "audio - due: median %.3f ms, worst %.3f ms, best %.3f ms\n", median, late[n], late[1]
    printf "intervals between presents: mean %.3f ms, standard deviation %.3f ms\n", mean, sqrt(sq / m - mean * mean)
  }' "$dir/present.log"
