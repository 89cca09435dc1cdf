#!/usr/bin/env bash
# Runs every test stage of KORVEL. Each stage is scripts/stage-NAME.sh, which installs
# what it needs, builds once per configuration (its build phase) and runs its suites (its
# test phase). The builds run one after another in the background at idle priority while
# the suites of the stages already built run in the foreground, in the stages' order:
# the suites spend much of their time waiting on real-time playback, X and wine, and the
# next build takes what they leave of the cores without slowing them. Prints each stage's
# build and test times and exits non-zero when any stage fails. The browser's suites
# have the cores to themselves (the builds are stopped while they run): on two cores its
# real-time playback in Chromium dropped most pictures beside a build, even an idle one.
set -uo pipefail
cd "$(dirname "$0")/.."
stages=(linux asan tsan fuzz web windows)
alone=(web)
# Every package first: the builds run alongside each other's suites, apt-get only once.
scripts/install-deps.sh linux fuzz web windows || exit 1

state=$(mktemp -d /tmp/korvel-stages.XXXXXX)
builder=""
cleanup() {
  [ -n "$builder" ] && kill -- -"$builder" 2>/dev/null && kill -CONT -- -"$builder" 2>/dev/null
  rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The lowest CPU priority there is: SCHED_IDLE where the system allows it, else nice 19.
idle=(nice -n 19)
chrt --idle 0 true 2>/dev/null && idle=(chrt --idle 0)

# The builder, in a process group of its own so that an interrupted run ends it whole.
set -m
(
  for stage in "${stages[@]}"; do
    start=$(date +%s)
    "${idle[@]}" "scripts/stage-$stage.sh" build >"$state/$stage.log" 2>&1 </dev/null
    echo "$? $(($(date +%s) - start))" >"$state/$stage.part"
    mv "$state/$stage.part" "$state/$stage.built"
  done
) &
builder=$!
set +m

status=0
summary=()
for stage in "${stages[@]}"; do
  echo "===== stage $stage"
  # The builder writes every stage's .built, also for a failed build; if it is gone
  # without one (killed from outside), the stage fails instead of waiting for ever.
  while [ ! -f "$state/$stage.built" ] && kill -0 "$builder" 2>/dev/null; do sleep 1; done
  if [ ! -f "$state/$stage.built" ]; then
    echo "test.sh: the builds ended before stage $stage was built" >&2
    echo "1 0" >"$state/$stage.built"
  fi
  cat "$state/$stage.log" 2>/dev/null
  read -r built build_time <"$state/$stage.built"
  start=$(date +%s)
  pause=0
  [[ " ${alone[*]} " == *" $stage "* ]] && pause=1 && kill -STOP -- -"$builder" 2>/dev/null
  if [ "$built" -eq 0 ] && "scripts/stage-$stage.sh" test; then result=passed; else result=FAILED; status=1; fi
  [ $pause -eq 1 ] && kill -CONT -- -"$builder" 2>/dev/null
  summary+=("$(printf '%-10s %-7s build %4d s  tests %4d s' "$stage" "$result" "$build_time" $(($(date +%s) - start)))")
done
wait "$builder" 2>/dev/null
builder=""
echo "===== stages"
printf '%s\n' "${summary[@]}"
[ $status -eq 0 ] && echo "all suites passed" || echo "some suite failed"
exit $status
