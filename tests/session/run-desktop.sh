#!/bin/sh
# Runs a program on a desktop of its own: a private X server with a window
# manager and a tray host, a private session bus with a throw-away unlocked
# keyring, and temporary HOME, XDG folders and XDG_RUNTIME_DIR. Nothing of the
# user's display, clipboard, keyring or home is reached.
# Usage: run-desktop.sh [--compositor] [--tray-edge top|bottom] [--screen WxH]
#                       [--scale N] <program> [arguments...]
# --compositor also runs xcompmgr and sets MULVO_TEST_COMPOSITOR=1.
# --tray-edge puts the tray host on that edge of the screen (bottom when not
# given) and sets MULVO_TEST_TRAY_EDGE to it.
# --screen gives the screen's size in pixels (1920x1200 when not given).
# --scale sets QT_SCALE_FACTOR for the program, as a user of a dense screen does.
set -eu
compositor=0
edge=bottom
screen=1920x1200
scale=
while [ $# -gt 0 ]; do
  case "$1" in
    --compositor) compositor=1; shift ;;
    --tray-edge)
      case "${2:-}" in
        top|bottom) edge=$2 ;;
        *) echo "run-desktop: --tray-edge takes top or bottom" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --screen)
      case "${2:-}" in
        [1-9]*x[1-9]*) screen=$2 ;;
        *) echo "run-desktop: --screen takes WIDTHxHEIGHT, say 1600x1000" >&2; exit 2 ;;
      esac
      shift 2 ;;
    --scale)
      case "${2:-}" in
        ''|*[!0-9.]*|*.*.*|.*|*.|0|0.*[!1-9]) echo "run-desktop: --scale takes a number, say 2 or 1.5" >&2; exit 2 ;;
        *) scale=$2 ;;
      esac
      shift 2 ;;
    *) break ;;
  esac
done
case "$screen" in
  *[!0-9x]*|*x*x*) echo "run-desktop: --screen takes WIDTHxHEIGHT, say 1600x1000" >&2; exit 2 ;;
esac
export MULVO_TEST_TRAY_EDGE="$edge"
# The program's scale only: the tools below draw at the server's own.
if [ -n "$scale" ]; then
  export MULVO_TEST_SCALE="$scale"
else
  unset MULVO_TEST_SCALE
fi
unset QT_SCALE_FACTOR
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/mulvo-desktop.XXXXXX")
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$sandbox"
}
trap cleanup EXIT
trap 'exit 143' INT TERM
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/run" "$sandbox/home/.config" "$sandbox/home/.cache"
chmod 0700 "$sandbox/run"
export HOME="$sandbox/home" XDG_DATA_HOME="$sandbox/data" XDG_RUNTIME_DIR="$sandbox/run" \
       XDG_CONFIG_HOME="$sandbox/home/.config" XDG_CACHE_HOME="$sandbox/home/.cache"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL WAYLAND_DISPLAY XDG_SESSION_TYPE XDG_CURRENT_DESKTOP

# The server picks a free display and writes its number once it listens.
exec 3>"$sandbox/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp >"$sandbox/xvfb.log" 2>&1 &
pids="$!"
exec 3>&-
deadline=$(($(date +%s) + 60))
while [ ! -s "$sandbox/display" ] && [ "$(date +%s)" -lt "$deadline" ]; do sleep 0.05; done
[ -s "$sandbox/display" ] || { echo "run-desktop: Xvfb did not start" >&2; cat "$sandbox/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$sandbox/display")"

# Waits until a command succeeds. The minute is only a guard against a hang: a
# loaded machine can take seconds to start a window manager.
await() {
  deadline=$(($(date +%s) + 60))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

openbox --sm-disable >"$sandbox/openbox.log" 2>&1 &
pids="$! $pids"
await sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  { echo "run-desktop: openbox did not start" >&2; cat "$sandbox/openbox.log" "$sandbox/xvfb.log" >&2; exit 1; }
trayer --edge "$edge" --align right --widthtype pixel --width 200 --height 32 --transparent false \
  >"$sandbox/trayer.log" 2>&1 &
pids="$! $pids"
await xdotool search --class trayer ||
  { echo "run-desktop: trayer did not start" >&2; cat "$sandbox/trayer.log" >&2; exit 1; }

if [ "$compositor" = 1 ]; then
  xcompmgr >"$sandbox/xcompmgr.log" 2>&1 &
  pids="$! $pids"
  # The window of its _NET_WM_CM_S0 selection.
  await xdotool search --name '^xcompmgr$' ||
    { echo "run-desktop: xcompmgr did not start" >&2; cat "$sandbox/xcompmgr.log" >&2; exit 1; }
fi
export MULVO_TEST_COMPOSITOR="$compositor"

dbus-run-session -- sh -c '
  printf "mulvo-test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  [ -n "${MULVO_TEST_SCALE:-}" ] && export QT_SCALE_FACTOR="$MULVO_TEST_SCALE"
  exec "$@"' run-desktop "$@"
