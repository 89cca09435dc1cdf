#!/usr/bin/env bash
# windows-player-compare.sh LINUX_KORVEL WINDOWS_KORVEL LINUX_TOOL WORKDIR
# Plays movies with the Windows edition under wine (DirectDraw on a wine virtual desktop,
# DirectSound into a PulseAudio null sink) and with the Linux edition (memory display),
# and compares:
#   - the present logs' picture CRCs, frame by frame, without sound (every frame shown):
#     each container; zoom, wide, grids and the cascade;
#   - overlay mode, which wine's DirectDraw refuses: the playback ends with its message;
#   - with sound: the bytes that reach the null sink (recorded from its monitor with
#     parec) against the movie's sound stream as the Linux tool writes it, for a PCM and
#     an ADPCM movie, and the present log's audio position against each frame's due time
#     (median and worst printed).
# Prints "N passed, N failed" at the end.
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: windows-player-compare.sh LINUX_KORVEL WINDOWS_KORVEL LINUX_TOOL WORKDIR" >&2; exit 2; }
linux_player=$(realpath "$1")
windows_player=$(realpath "$2")
linux_tool=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$4
source "$here/wine-env.sh"
wine_env_ensure || exit 1
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"
"$linux_tool" demo lub.lub --seconds 1 >/dev/null
"$linux_tool" demo gor.gor --seconds 1 --container gor >/dev/null
"$linux_tool" demo qem.qem --seconds 1 --container qem --codec compressed >/dev/null
"$linux_tool" demo long_lub.lub --seconds 4 >/dev/null
"$linux_tool" demo long_qem.qem --seconds 4 --container qem --codec compressed >/dev/null
export KORVEL_NO_MESSAGE_BOX=1
passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAILED: $*"; }

play_linux() {  # log, args...
  local log=$1; shift
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$linux_player" -i "$@" --present-log "$log" 2>/dev/null
}
play_windows() {  # log, args...
  local log=$1; shift
  "$here/wine-run.sh" "$windows_player" -i "$@" --present-log "$log"
}
# index and CRC of every line (the Windows log is a text file with CR LF line ends)
frames_of() { tr -d '\r' <"$1" | cut -f1,5; }

n=0
for case in "lub.lub" "gor.gor" "qem.qem" "lub.lub -d" "qem.qem -s640,480 -d3" "lub.lub -w" \
            "gor.gor -s640,480 -w" "lub.lub -4" "qem.qem -9 -delay1" "lub.lub -s640,480 -36 -delay1" \
            "lub.lub -s800,600 -d2 -16"; do
  n=$((n + 1))
  set -- $case
  play_linux "linux_$n.log" "$@" -np -nl -ns
  play_windows "windows_$n.log" "$@" -np -nl -ns 2>"windows_$n.err"
  if [ "$(wc -l <"linux_$n.log")" -gt 1 ] && diff <(frames_of "linux_$n.log") <(frames_of "windows_$n.log") >/dev/null; then
    pass
  else
    fail "present log CRCs differ for: $case (linux_$n.log, windows_$n.log)"
  fi
done

# Overlay mode: wine's DirectDraw makes no overlay surface.
play_windows overlay.log lub.lub -np -nl -ns -o 2>overlay.err
if tr -d '\r' <overlay.err | grep -qx 'KORVEL: DirectDraw CreateSurface(offscreenplain or overlay) error'; then
  pass
else
  fail "overlay mode: no 'DirectDraw CreateSurface(offscreenplain or overlay) error' ($(head -c 200 overlay.err))"
fi

# Sound: the null sink's bytes against the sound stream, and the audio clock.
for movie in long_qem.qem long_lub.lub; do
  "$linux_tool" audio "$movie" "$movie.wav" >/dev/null
  if [ -n "${PULSE_SERVER:-}" ]; then
    parec --server="${PULSE_SERVER#unix:}" --device=null.monitor --format=s16le --rate=48000 --channels=2 \
      --raw "$movie.rec" &
    parec_pid=$!
    sleep 0.3
  fi
  play_windows "$movie.log" "$movie" -np -nl 2>"$movie.err"
  if [ -n "${PULSE_SERVER:-}" ]; then
    sleep 0.5
    kill "$parec_pid"
    wait "$parec_pid" 2>/dev/null
    if python3 "$here/sound-compare.py" "$movie.wav" "$movie.rec"; then pass; else fail "sound bytes of $movie"; fi
  fi
  if python3 "$here/sync-figures.py" "$movie.log" 60; then pass; else fail "audio clock of $movie"; fi
done
echo "windows-player-compare: $passed passed, $failed failed"
[ $failed -eq 0 ]
