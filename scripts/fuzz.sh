#!/usr/bin/env bash
# Runs one libFuzzer target on top of its seed corpus.
#   scripts/fuzz.sh TARGET [SECONDS]    TARGET: movie_open, decode_frames, sound_queue,
#                                        config_file, command_line, wav_reader (60 s)
#   scripts/fuzz.sh --list              the targets
#   scripts/fuzz.sh --seeds             writes the seed corpora in fuzz/corpus/ anew
# Builds build-fuzz (clang, AddressSanitizer + UndefinedBehaviorSanitizer) first. The
# corpus grows in build-fuzz/corpus/TARGET (seeds from fuzz/corpus/TARGET). A crash, a
# sanitizer report, a leak, an input that takes over 1 s or over 256 MiB fails the run
# (exit 1) and prints the path of the input that did it.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${KORVEL_FUZZ_BUILD:-build-fuzz}
targets() { ls fuzz/*_fuzz.cpp | sed 's|fuzz/||; s|_fuzz.cpp||'; }
if [ "${1:-}" = --list ]; then targets; exit 0; fi
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS] | --list | --seeds" >&2
  exit 2
fi
if [ "$1" != --seeds ] && ! targets | grep -qx "$1"; then
  echo "fuzz.sh: no target '$1' (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
fi
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_FUZZ=ON \
    -DKORVEL_LINUX_EDITION=OFF -DKORVEL_TESTS=OFF -DKORVEL_BENCH=OFF >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
fi
if [ "$1" = --seeds ]; then
  cmake --build "$build" --target korvel_fuzz_make_seeds -j "${KORVEL_JOBS:-4}" >/dev/null || exit 1
  rm -rf fuzz/corpus && exec "$build/fuzz/korvel_fuzz_make_seeds" fuzz/corpus
fi
target=$1
seconds=${2:-60}
# (KORVEL_FUZZ_BUILT: the caller has built every target, and runs several at once.)
[ -n "${KORVEL_FUZZ_BUILT:-}" ] || cmake --build "$build" --target "korvel_fuzz_$target" -j "${KORVEL_JOBS:-4}" | grep -v '^\[' || true
[ -x "$build/fuzz/korvel_fuzz_$target" ] || exit 1
corpus=$build/corpus/$target
artifacts=$build/artifacts/$target
mkdir -p "$corpus" "$artifacts"
cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null
log=$build/fuzz-$target.log
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:quarantine_size_mb=32:malloc_context_size=20}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/korvel_fuzz_$target" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=256 -malloc_limit_mb=256 \
  -max_len=131072 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1
status=$?
execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
echo "fuzz $target: ${seconds} s, ${execs:-?} executions, ${rate:-?}/s, corpus $(ls "$corpus" | wc -l) inputs"
if [ $status -ne 0 ]; then
  grep -E "ERROR|SUMMARY|runtime error|Test unit written|ALARM|out-of-memory|leak" "$log" | head -20
  grep -ho "Test unit written to .*" "$log" | sed 's/^Test unit written to /failing input: /'
  echo "fuzz $target FAILED (log: $log)"
  exit 1
fi
exit 0
