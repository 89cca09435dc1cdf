#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGS...]: runs one Windows program of the project under wine and
# returns its exit status. With DISPLAY unset it starts a private X server, a wine
# virtual desktop and a PulseAudio null sink for the run, and ends them after it; with
# DISPLAY set (a caller that keeps its own, such as stage-windows.sh) it uses what is there.
set -uo pipefail
[ $# -ge 1 ] || { echo "usage: wine-run.sh PROGRAM [ARGS...]" >&2; exit 2; }
source "$(dirname "$0")/wine-env.sh"
if [ "${KORVEL_WINE_READY:-}" = 1 ]; then exec wine "$@"; fi
trap wine_env_stop EXIT
trap 'exit 130' INT TERM
wine_env_start || exit 1
wine "$@"
