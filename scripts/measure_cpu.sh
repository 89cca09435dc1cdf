#!/usr/bin/env bash
# Measures the player's CPU use: CPU time (user + system, all threads) per second of wall
# time, in each state of a playback of the 20 s demo movie under a private Xvfb with
# SDL's dummy sound driver, and headless. With --mpv it also measures mpv playing the
# same movie exported as Y4M + WAV under the same Xvfb (mpv must be installed).
#
# usage: scripts/measure_cpu.sh [BUILD_DIR] [--mpv] [--seconds N] [--screen WxH]
#   prints one line per state: name, CPU time per wall second (1.000 = one core busy)
set -euo pipefail
build=build
mpv=0
seconds=4
screen=1024x768
while [ $# -gt 0 ]; do
  case "$1" in
    --mpv) mpv=1 ;;
    --seconds) seconds=$2; shift ;;
    --screen) screen=$2; shift ;;
    *) build=$1 ;;
  esac
  shift
done
player=$(realpath "$build/korvel")
tool=$(realpath "$build/korvel-tool")
dir=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

# A free display number and its server.
for n in $(seq 70 99); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY=$display matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm=$!
sleep 0.5

"$tool" demo "$dir/demo.lub" --seconds 20 >/dev/null
"$tool" demo "$dir/short.lub" --seconds 2 >/dev/null

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME PID WARMUP: CPU per wall second of PID over $seconds after WARMUP seconds.
measure() {
  local name=$1 pid=$2 warmup=$3
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then printf '%-28s ended early\n' "$name"; return; fi
  local t0 w0 t1 w1
  t0=$(cpu_ticks "$pid"); w0=$(date +%s.%N)
  sleep "$seconds"
  t1=$(cpu_ticks "$pid"); w1=$(date +%s.%N)
  awk -v n="$name" -v t="$((t1 - t0))" -v hz="$ticks" -v w0="$w0" -v w1="$w1" \
    'BEGIN { printf "%-28s %.3f\n", n, t / hz / (w1 - w0) }'
}

finish() {  # ends a player or mpv that is still running
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

run_player() {  # NAME WARMUP x|headless ARGS...
  local name=$1 warmup=$2 where=$3; shift 3
  if [ "$where" = x ]; then
    env DISPLAY="$display" SDL_AUDIODRIVER=dummy KORVEL_NO_MESSAGE_BOX=1 \
      "$player" -i "$@" >/dev/null 2>&1 &
  else
    env -u DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVEL_NO_MESSAGE_BOX=1 \
      "$player" -i "$@" >/dev/null 2>&1 &
  fi
  local pid=$!
  measure "$name" "$pid" "$warmup"
  finish "$pid"
}

echo "state                        CPU per wall second (screen $screen, ${seconds}s each)"
run_player "paused on the preview" 1.5 x "$dir/demo.lub"
run_player "playing with sound" 2 x "$dir/demo.lub" -np -nl
run_player "playing without sound" 2 x "$dir/demo.lub" -np -nl -ns
run_player "idle after the end (KEY)" 4 x "$dir/short.lub" -np
run_player "headless, with sound" 2 headless "$dir/demo.lub" -np -nl
run_player "headless, without sound" 2 headless "$dir/demo.lub" -np -nl -ns
run_player "headless, paused" 1.5 headless "$dir/demo.lub"

if [ "$mpv" = 1 ]; then
  "$tool" export "$dir/demo.lub" --y4m "$dir/demo.y4m" --wav "$dir/demo.wav" >/dev/null 2>&1
  DISPLAY=$display mpv --no-config --vo=x11 --fs --ao=null --really-quiet \
    --audio-file="$dir/demo.wav" "$dir/demo.y4m" >/dev/null 2>&1 &
  pid=$!
  measure "mpv --vo=x11 --ao=null" "$pid" 2
  finish "$pid"
fi
