#!/usr/bin/env bash
# build-windows.sh [--tests] [--i686]: cross-builds the Windows edition with MinGW-w64
# (posix threads) into build-windows/: korvel.exe and korvel-tool.exe, statically linked
# (they need only Windows' own DLLs), warning-free; --tests adds the portable suites
# (GoogleTest built from Debian's sources). --i686 also compiles everything for 32-bit
# Windows into build-windows-i686/ (a check that the core builds there). -O2: GCC 12 at
# -O3 warns wrongly (stringop-overread) on some vector copies of the suites.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
tests=OFF
i686=0
for a in "$@"; do
  case "$a" in
    --tests) tests=ON ;;
    --i686) i686=1 ;;
    *) echo "usage: build-windows.sh [--tests] [--i686]" >&2; exit 2 ;;
  esac
done
jobs=${KORVEL_JOBS:-$(nproc)}
build() {  # dir, triple, tests[, optimisation]
  cmake -S . -B "$1" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKORVEL_MINGW_TRIPLE="$2" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="${4:--O2} -DNDEBUG" -DKORVEL_BENCH=OFF -DKORVEL_TESTS="$3" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    >"$1.configure.log" 2>&1 || { cat "$1.configure.log"; return 1; }
  cmake --build "$1" -j "$jobs"
}
mkdir -p build-windows
build build-windows x86_64-w64-mingw32 "$tests"
for exe in build-windows/korvel.exe build-windows/korvel-tool.exe; do
  # Every DLL the program imports must be one that Windows itself has.
  extra=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
    grep -viE '^(kernel32|user32|gdi32|msvcrt|shell32|ddraw|dsound|winmm|comdlg32|comctl32|ole32|advapi32)\.dll$' || true)
  [ -z "$extra" ] || { echo "build-windows: $exe needs DLLs that Windows lacks: $extra" >&2; exit 1; }
done
if [ $i686 -eq 1 ]; then
  mkdir -p build-windows-i686
  # Only a check that everything compiles and links for 32 bits: unoptimised, which
  # compiles in a fraction of the time.
  build build-windows-i686 i686-w64-mingw32 OFF -O0
fi
echo "build-windows: $(ls build-windows/*.exe | tr '\n' ' ')"
