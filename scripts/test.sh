#!/usr/bin/env bash
# Runs every test stage of KORVEL; each stage is scripts/stage-NAME.sh, installs what it
# needs through scripts/install-deps.sh, builds once per configuration and runs its
# suites. Prints each stage's time and exits non-zero when any stage fails.
set -uo pipefail
cd "$(dirname "$0")/.."
stages=(linux tsan fuzz web windows)
status=0
summary=()
for stage in "${stages[@]}"; do
  echo "===== stage $stage"
  start=$(date +%s)
  if "scripts/stage-$stage.sh"; then result=passed; else result=FAILED; status=1; fi
  summary+=("$(printf '%-10s %-7s %4d s' "$stage" "$result" $(( $(date +%s) - start )))")
done
echo "===== stages"
printf '%s\n' "${summary[@]}"
[ $status -eq 0 ] && echo "all suites passed" || echo "some suite failed"
exit $status
