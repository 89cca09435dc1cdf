#!/usr/bin/env bash
# windows-tool-compare.sh LINUX_TOOL WINDOWS_TOOL WORKDIR
# Runs korvel-tool's commands with the Linux build and with the Windows build (under
# wine, through wine-run.sh) over movies of each container and codec, damaged ones
# included, and compares standard output, the files written and the exit status byte
# for byte. Prints one line per difference and "N passed, N failed" at the end.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: windows-tool-compare.sh LINUX_TOOL WINDOWS_TOOL WORKDIR" >&2; exit 2; }
linux_tool=$(realpath "$1")
windows_tool=$(realpath "$2")
wine_run=$(realpath "$(dirname "$0")/wine-run.sh")
work=$3
# One wine environment for every run (a caller such as stage-windows.sh may keep its own).
source "$(dirname "$0")/wine-env.sh"
wine_env_ensure || exit 1
rm -rf "$work"
mkdir -p "$work/movies" "$work/linux" "$work/windows"
work=$(realpath "$work")

# Movies: the demo in every container and codec (made by the Linux tool), a QEM with
# ADPCM sound re-encoded from the demo's pictures and sound, and damaged copies.
cd "$work/movies"
"$linux_tool" demo lub.lub --seconds 1 >/dev/null
"$linux_tool" demo gor.gor --seconds 1 --container gor >/dev/null
"$linux_tool" demo qem_raw.qem --seconds 1 --container qem --codec raw >/dev/null
"$linux_tool" demo qem_packed.qem --seconds 1 --container qem --codec compressed >/dev/null
"$linux_tool" frames qem_raw.qem pictures.rgb565 >/dev/null
"$linux_tool" audio qem_raw.qem sound.wav >/dev/null
"$linux_tool" encode --container qem --codec compressed --sound adpcm --audio sound.wav \
  pictures.rgb565 qem_adpcm.qem >/dev/null
rm -f pictures.rgb565 sound.wav
for m in lub.lub gor.gor qem_packed.qem qem_adpcm.qem; do
  size=$(stat -c %s "$m")
  head -c $((size / 2)) "$m" >"cut_$m"
  head -c 40 "$m" >"header_$m"
  # Header fields and the first frame's bytes overwritten.
  cp "$m" "bad_$m"
  printf '\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff' | dd of="bad_$m" bs=1 seek=8 conv=notrunc status=none
  printf '\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f' | dd of="bad_$m" bs=1 seek=$((size / 3)) conv=notrunc status=none
done
: >empty.qem
head -c 4096 /dev/zero | tr '\0' 'K' >noise.lub
movies=(*.lub *.gor *.qem)
cd "$work"

passed=0
failed=0
# One case: NAME then the tool's arguments, with @OUT standing for the case's output
# folder (relative paths: both tools run in the movies folder's parent).
run_case() {
  local name=$1; shift
  local side tool
  for side in linux windows; do
    mkdir -p "$work/$side/$name"
    local args=()
    local a
    for a in "$@"; do args+=("${a//@OUT/$side/$name}"); done
    if [ $side = linux ]; then
      (cd "$work" && "$linux_tool" "${args[@]}" >"$side/$name/stdout" 2>/dev/null)
    else
      (cd "$work" && "$wine_run" "$windows_tool" "${args[@]}" >"$side/$name/stdout" 2>/dev/null)
    fi
    echo $? >"$work/$side/$name/status"
  done
  if diff -r -q "$work/linux/$name" "$work/windows/$name" >/dev/null; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERENT: $name ($*)"
    diff -r -q "$work/linux/$name" "$work/windows/$name" | head -5
  fi
}

for m in "${movies[@]}"; do
  base=${m//./_}
  run_case "info_$base" info "movies/$m"
  run_case "tables_$base" tables "movies/$m"
  run_case "tables_ntsc_$base" tables "movies/$m" --ntsc
  run_case "tables_runo_$base" tables "movies/$m" --runo
  run_case "frames_$base" frames "movies/$m" @OUT/frames.raw
  run_case "frames555_$base" frames "movies/$m" @OUT/frames.raw --rgb555
  run_case "preview_$base" frames "movies/$m" @OUT/preview.raw --preview
  run_case "audio_$base" audio "movies/$m" @OUT/sound.wav
done
for m in lub.lub qem_adpcm.qem gor.gor cut_qem_packed.qem; do
  base=${m//./_}
  run_case "stdout_frames_$base" frames "movies/$m" -
  run_case "export_$base" export "movies/$m" --y4m @OUT/x.y4m --rgb @OUT/x.rgb --wav @OUT/x.wav \
    --png @OUT --frames 0,5,10-12 --preview @OUT/preview.png
done
for c in "lub raw" "gor raw" "qem raw" "qem compressed"; do
  set -- $c
  run_case "demo_$1_$2" demo @OUT/demo.$1 --seconds 1 --container "$1" --codec "$2"
done
echo "windows-tool-compare: $passed passed, $failed failed"
[ $failed -eq 0 ]
