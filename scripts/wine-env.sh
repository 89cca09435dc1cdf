# Shared by wine-run.sh and stage-windows.sh (source it): the project's wine prefix, and
# when no DISPLAY is given a private X server with a wine virtual desktop and a
# PulseAudio null sink for DirectSound. Everything started here is stopped by its PID
# (and the prefix's own wineserver by `wineserver -k` on that prefix) in wine_env_stop.
#
#   wine_env_start   sets WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES, LC_ALL, DISPLAY,
#                    PULSE_SERVER; makes the prefix on first use; keeps one wineserver
#   wine_env_stop    ends what wine_env_start started
#   wine_env_ensure  for a script run inside a caller's environment (KORVEL_WINE_READY=1)
#                    or on its own: in the second case starts one, stopped at its exit
#
# KORVEL_WINE_PREFIX overrides the prefix folder (default build-windows/wine-prefix).

wine_env_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
wine_env_pids=()
wine_env_tmp=""

# The prefix: a virtual desktop (wine's DirectDraw can change its mode; bare Xvfb's
# cannot be changed), the gdi renderer (a first flip in 9 ms instead of hundreds), no
# Mono or Gecko prompt, Japanese locale from the start, and IPA P Gothic for the panel's
# "ＭＳ Ｐゴシック".
wine_env_make_prefix_once() {
  mkdir -p "$WINEPREFIX" || return 1
  wineboot -i || return 1
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f &&
    wine reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f &&
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
      /v 'ＭＳ Ｐゴシック' /d 'IPAPGothic' /f || return 1
  wineserver -w
}

# A failed first make is tried once more (on an empty prefix when this made the folder);
# what wine printed and the free space are shown when the second fails too.
wine_env_make_prefix() {
  local stamp="$WINEPREFIX/.korvel-prefix-2" log="$wine_env_tmp/prefix.log" attempt made=0
  [ -f "$stamp" ] && return 0
  [ -e "$WINEPREFIX" ] || made=1
  for attempt in 1 2; do
    if wine_env_make_prefix_once >"$log" 2>&1; then
      touch "$stamp"
      return 0
    fi
    echo "wine-env: making the wine prefix failed (attempt $attempt)" >&2
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    [ $made = 1 ] && rm -rf "$WINEPREFIX"
  done
  tail -n 40 "$log" >&2
  LC_ALL=C df -h "$(dirname "$WINEPREFIX")" /tmp >&2
  return 1
}

wine_env_start() {
  export WINEPREFIX=${KORVEL_WINE_PREFIX:-$wine_env_root/build-windows/wine-prefix}
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # A LANG alone is overridden by the environment here: the message boxes and the
  # panel need Japanese as the system locale.
  export LC_ALL=ja_JP.UTF-8
  wine_env_tmp=$(mktemp -d /tmp/korvel-wine.XXXXXX)
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp \
      3>"$wine_env_tmp/display" >"$wine_env_tmp/xvfb.log" 2>&1 &
    wine_env_pids+=($!)
    local i n=""
    for i in $(seq 200); do
      n=$(head -n 1 "$wine_env_tmp/display" 2>/dev/null)
      [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
      n=""
      sleep 0.05
    done
    [ -n "$n" ] || { echo "wine-env: Xvfb did not start" >&2; cat "$wine_env_tmp/xvfb.log" >&2; return 1; }
    export DISPLAY=":$n"
    if [ -z "${PULSE_SERVER:-}" ] && command -v pulseaudio >/dev/null; then
      mkdir -p "$wine_env_tmp/pulse-runtime"
      chmod 700 "$wine_env_tmp/pulse-runtime"
      XDG_RUNTIME_DIR="$wine_env_tmp/pulse-runtime" HOME="$wine_env_tmp" \
        pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        -L "module-null-sink rate=48000 channels=2 format=s16le norewinds=1" -L "module-native-protocol-unix auth-anonymous=1 socket=$wine_env_tmp/pulse.sock" \
        >"$wine_env_tmp/pulse.log" 2>&1 &
      wine_env_pids+=($!)
      export PULSE_SERVER="unix:$wine_env_tmp/pulse.sock"
      for i in $(seq 100); do [ -S "$wine_env_tmp/pulse.sock" ] && break; sleep 0.05; done
    fi
  fi
  wine_env_make_prefix || { echo "wine-env: cannot make the wine prefix $WINEPREFIX" >&2; return 1; }
  # One wineserver for every run until wine_env_stop: a warm start costs ~30 ms.
  wineserver -p
  # The first program of a session brings up the desktop and wine's services; seen here,
  # a test program that came first could hang at its exit. A small one goes first.
  timeout 60 wine reg query 'HKCU\Software\Wine\Explorer' >/dev/null 2>&1 </dev/null
  return 0
}

wine_env_stop() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && wineserver -w 2>/dev/null
  local pid
  for pid in "${wine_env_pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${wine_env_pids[@]}"; do wait "$pid" 2>/dev/null; done
  wine_env_pids=()
  [ -n "$wine_env_tmp" ] && rm -rf "$wine_env_tmp"
  wine_env_tmp=""
}

wine_env_ensure() {
  [ "${KORVEL_WINE_READY:-}" = 1 ] && return 0
  trap wine_env_stop EXIT
  wine_env_start || return 1
  export KORVEL_WINE_READY=1
}
