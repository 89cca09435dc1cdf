#!/usr/bin/env bash
# The project's programs beside ffmpeg on the same input, in one run: each command is
# run RUNS times (5 unless given) as a whole process, after one run that is not counted,
# and the table gives min / median / max wall seconds and the ratio of the medians
# (ffmpeg / KORVEL: above 1 means KORVEL is the faster).
#
#   scripts/bench-vs-ffmpeg.sh [BUILD_DIR]      (default build/)
#
# Environment: RUNS (5), CPUS (a taskset list such as 3 or 2-5; none by default),
# FRAMES (600 pictures of 128 x 120 at 60 per second), WORK (a scratch folder).
# Needs ffmpeg and a build with korvel and korvel-tool.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${RUNS:-5}
frames=${FRAMES:-600}
work=${WORK:-$(mktemp -d)}
tool=$build/korvel-tool
player=$build/korvel
for program in "$tool" "$player"; do
  [ -x "$program" ] || { echo "no $program: build first (cmake --build $build)" >&2; exit 1; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
ff=(ffmpeg -nostdin -loglevel error -y)

# Input: ffmpeg's test pattern and a tone, made the same way every time.
seconds=$(awk "BEGIN { print $frames / 60 }")
"${ff[@]}" -f lavfi -i testsrc=size=128x120:rate=60 -frames:v "$frames" -pix_fmt rgb565le -f rawvideo "$work/in.rgb"
"${ff[@]}" -bitexact -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=$seconds" -ac 2 \
  -map_metadata -1 -c:a pcm_s16le "$work/in.wav"
"$tool" encode --container lub --audio "$work/in.wav" "$work/in.rgb" "$work/movie.lub" >/dev/null 2>&1
"$tool" encode --container qem "$work/in.rgb" "$work/movie.qem" >/dev/null
raw=(-f rawvideo -pix_fmt rgb565le -s 128x120 -r 60 -i "$work/in.rgb")

# Wall seconds of each of runs runs of a command (its output thrown away), one a line.
times() {
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk "BEGIN { printf \"%.4f\n\", $end - $start }"
  done
}

# min median max of the numbers on standard input.
stats() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f", v[1], v[int((NR + 1) / 2)], v[NR] }'; }

rows=()
# compare NAME -- KORVEL COMMAND -- FFMPEG COMMAND
compare() {
  local name=$1; shift; shift
  local ours=() theirs=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  local a b
  a=$(times "${pin[@]}" "${ours[@]}" | stats)
  b=$(times "${pin[@]}" "${theirs[@]}" | stats)
  local ratio
  ratio=$(awk -v x="$a" -v y="$b" 'BEGIN { split(x, p, " "); split(y, q, " "); printf "%.2f", q[2] / p[2] }')
  rows+=("$(printf '%-40s %-23s %-23s %6s' "$name" "$a" "$b" "$ratio")")
}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy KORVEL_NO_MESSAGE_BOX=1
# Benchmark mode: 500 frames decoded and scaled 3 times (5/4 wide) into a 640 x 480
# screen, against ffmpeg decoding the same 500 pictures and scaling them to 480 x 360.
compare "play 500 frames LUB, zoom 3" -- "$player" -i -c -np -nl -ns -s640,480 -d3 "$work/movie.lub" \
  -- "${ff[@]}" "${raw[@]}" -frames:v 500 -vf scale=480:360:flags=bilinear -pix_fmt rgb565le -f null -
compare "play 500 frames QEM, zoom 1" -- "$player" -i -c -np -nl -ns -s320,240 "$work/movie.qem" \
  -- "${ff[@]}" "${raw[@]}" -frames:v 500 -vf scale=160:120:flags=bilinear -pix_fmt rgb565le -f null -
compare "export Y4M" -- "$tool" export "$work/movie.lub" --y4m "$work/out.y4m" \
  -- "${ff[@]}" "${raw[@]}" -f yuv4mpegpipe -pix_fmt yuv444p "$work/ff.y4m"
compare "export raw RGB" -- "$tool" export "$work/movie.lub" --rgb "$work/out.rgb" \
  -- "${ff[@]}" "${raw[@]}" -pix_fmt rgb24 -f rawvideo "$work/ff.rgb"
mkdir -p "$work/png" "$work/ffpng"
compare "export PNG, every frame" -- "$tool" export "$work/movie.lub" --png "$work/png" --frames all \
  -- "${ff[@]}" "${raw[@]}" -f image2 "$work/ffpng/%05d.png"
compare "encode QEM vs qtrle" -- "$tool" encode --container qem "$work/in.rgb" "$work/out.qem" \
  -- "${ff[@]}" "${raw[@]}" -c:v qtrle -pix_fmt rgb555be "$work/ff.mov"
compare "encode LUB+ADPCM vs qtrle+adpcm_ima_qt" -- "$tool" encode --container lub --audio "$work/in.wav" \
  "$work/in.rgb" "$work/out.lub" \
  -- "${ff[@]}" "${raw[@]}" -i "$work/in.wav" -c:v qtrle -pix_fmt rgb555be -c:a adpcm_ima_qt "$work/ff2.mov"

echo "$frames pictures of 128 x 120; $runs runs each, wall seconds min median max${CPUS:+; CPUs $CPUS}"
printf '%-40s %-23s %-23s %6s\n' "" "KORVEL" "ffmpeg" "ratio"
printf '%s\n' "${rows[@]}"
printf '%-40s %s bytes (QEM) %s bytes (qtrle), %s bytes (LUB) %s bytes (qtrle+adpcm)\n' "file sizes" \
  "$(stat -c %s "$work/out.qem")" "$(stat -c %s "$work/ff.mov")" "$(stat -c %s "$work/out.lub")" \
  "$(stat -c %s "$work/ff2.mov")"
[ -z "${WORK:-}" ] && rm -rf "$work"
exit 0
