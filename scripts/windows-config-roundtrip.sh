#!/usr/bin/env bash
# windows-config-roundtrip.sh LINUX_KORVEL WINDOWS_KORVEL WORKDIR
# The configuration file from one edition to the other and back: each edition, given
# settings on its command line, writes its ".korvel" beside itself; the other edition,
# run with no settings of its own, reads that file and writes it again. The two files
# must be byte for byte the same, FILE_PATH aside (each edition stores the path it
# played, in its own form). The programs run from copies in WORKDIR, so that no
# configuration file lands beside the builds.
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: windows-config-roundtrip.sh LINUX_KORVEL WINDOWS_KORVEL WORKDIR" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
linux_player=$(realpath "$1")
windows_player=$(realpath "$2")
work=$3
source "$here/wine-env.sh"
wine_env_ensure || exit 1
rm -rf "$work"
mkdir -p "$work/linux" "$work/windows"
work=$(realpath "$work")
cp "$linux_player" "$work/linux/korvel"
cp "$windows_player" "$work/windows/korvel.exe"
cd "$work"
"$work/linux/korvel" --help >/dev/null
export KORVEL_NO_MESSAGE_BOX=1
movie=$work/movie.gor
"$(dirname "$linux_player")/korvel-tool" demo "$movie" --seconds 1 --container gor >/dev/null
# The Linux edition keeps its settings beside itself only where a ".korvel" is already
# there (else in the user's folder, here a folder of the test's own).
linux() {
  XDG_CONFIG_HOME="$work/xdg" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/linux/korvel" "$@" 2>/dev/null
}
windows() { "$here/wine-run.sh" "$work/windows/korvel.exe" "$@" 2>/dev/null; }
without_path() { grep -av '^FILE_PATH = ' "$1"; }
passed=0
failed=0
check() {  # name, first file, second file
  if [ -s "$2" ] && [ -s "$3" ] && cmp -s <(without_path "$2") <(without_path "$3"); then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1: $2 and $3 differ"
    diff <(without_path "$2") <(without_path "$3") | head -6
  fi
}
# Windows writes, Linux reads and writes back (and the other way), for two sets of settings.
n=0
for settings in "-s640,480 -d3 -9 -delay1 -NTSC -wait -o" "-s1024,768 -w -36 -runo -l"; do
  n=$((n + 1))
  rm -f windows/.korvel
  windows movie.gor $settings -np -nl -ns
  cp windows/.korvel "windows-$n.korvel"
  cp "windows-$n.korvel" linux/.korvel
  linux "$movie" -np -nl -ns -c
  cp linux/.korvel "linux-from-windows-$n.korvel"
  check "Windows to Linux ($settings)" "windows-$n.korvel" "linux-from-windows-$n.korvel"

  rm -f windows/.korvel
  : >linux/.korvel
  linux "$movie" $settings -np -nl -ns
  cp linux/.korvel "linux-$n.korvel"
  cp "linux-$n.korvel" windows/.korvel
  windows movie.gor -np -nl -ns -c
  cp windows/.korvel "windows-from-linux-$n.korvel"
  check "Linux to Windows ($settings)" "linux-$n.korvel" "windows-from-linux-$n.korvel"
done
echo "windows-config-roundtrip: $passed passed, $failed failed"
[ $failed -eq 0 ]
