#!/bin/sh
# Runs a program on a desktop of its own: a private X server with a window
# manager and a tray host, a private session bus with a throw-away unlocked
# keyring, and temporary HOME, XDG folders and XDG_RUNTIME_DIR. Nothing of the
# user's display, clipboard, keyring or home is reached.
# Usage: run-desktop.sh [--compositor] [--tray-edge top|bottom] [--screen WxH]
#                       [--scale N] [--service NAME]... <program> [arguments...]
#        run-desktop.sh --without-ptrace [the above...]
# --compositor also runs xcompmgr and sets MULVO_TEST_COMPOSITOR=1.
# --tray-edge puts the tray host on that edge of the screen (bottom when not
# given) and sets MULVO_TEST_TRAY_EDGE to it.
# --screen gives the screen's size in pixels (1920x1200 when not given).
# --scale sets QT_SCALE_FACTOR for the program, as a user of a dense screen does.
# --service lets the session bus start the machine's service of that bus name
# (run-on-bus.sh); it starts no other.
# --without-ptrace runs the whole desktop, its bus services included, without
# CAP_SYS_PTRACE, as a user's desktop runs: root with it may look into a process
# that is not dumpable, which a user's services may not.
set -eu
if [ "${1:-}" = --without-ptrace ]; then
  shift
  [ "$(id -u)" != 0 ] || exec setpriv --bounding-set=-sys_ptrace -- "$0" "$@"
fi
here=$(dirname "$0")
compositor=0
edge=bottom
services=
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
    --service)
      case "${2:-}" in
        ''|*[!A-Za-z0-9_.-]*) echo "run-desktop: --service takes a bus name, say ca.desrt.dconf" >&2; exit 2 ;;
        *) services="$services --service $2" ;;
      esac
      shift 2 ;;
    *) break ;;
  esac
done
case "$screen" in
  *[!0-9x]*|*x*x*) echo "run-desktop: --screen takes WIDTHxHEIGHT, say 1600x1000" >&2; exit 2 ;;
esac
export MULVO_TEST_TRAY_EDGE="$edge"
# The program's scale only (set at its start): the tools below draw at the
# server's own.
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

# The server picks a free display and writes its number once it listens. It
# must not reset when its last client leaves: the waits below connect and leave
# while the window manager connects, and a reset closes every connection, the
# window manager's first one included.
exec 3>"$sandbox/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$sandbox/Xvfb.log" 2>&1 &
server="$!"
pids="$server"
exec 3>&-

# Waits until a command succeeds while the process $1, started for it, lives.
# The minute is only a guard against a hang: a loaded machine can take seconds
# to start a window manager.
await() {
  deadline=$(($(date +%s) + 60))
  started=$1
  shift
  while [ "$(date +%s)" -lt "$deadline" ]; do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$started" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
# Stops with the piece's log, and says so when the server it needed is gone.
did_not_start() {
  echo "run-desktop: $1 did not start" >&2
  cat "$sandbox/$1.log" >&2
  if [ "$1" != Xvfb ] && ! kill -0 "$server" 2>/dev/null; then
    echo "run-desktop: the X server of $DISPLAY has ended" >&2
    cat "$sandbox/Xvfb.log" >&2
  fi
  exit 1
}

await "$server" test -s "$sandbox/display" || did_not_start Xvfb
export DISPLAY=":$(head -n1 "$sandbox/display")"

# The window manager places the tray host on its edge after it shows: a
# program started before then finds its icon where the host first stood.
tray_on_edge() {
  for id in $(xdotool search --onlyvisible --class trayer); do
    geometry=$(xdotool getwindowgeometry --shell "$id") || continue
    x=$(printf '%s\n' "$geometry" | sed -n 's/^X=//p')
    y=$(printf '%s\n' "$geometry" | sed -n 's/^Y=//p')
    w=$(printf '%s\n' "$geometry" | sed -n 's/^WIDTH=//p')
    h=$(printf '%s\n' "$geometry" | sed -n 's/^HEIGHT=//p')
    [ $((x + w)) = "${screen%x*}" ] || continue
    if [ "$edge" = top ]; then
      [ "$y" = 0 ] && return 0
    else
      [ $((y + h)) = "${screen#*x}" ] && return 0
    fi
  done
  return 1
}
# Openbox claims the screen (and sets _NET_SUPPORTING_WM_CHECK) long before
# it handles windows, and a window mapped in between is never shown: trayer,
# started then, waits for its map for ever. Openbox runs its --startup command
# once it handles them; that command marks the root window.
openbox --sm-disable --startup "xprop -root -f _MULVO_TEST_WM_READY 8s -set _MULVO_TEST_WM_READY yes" \
  >"$sandbox/openbox.log" 2>&1 &
pids="$! $pids"
await "$!" sh -c 'xprop -root _MULVO_TEST_WM_READY | grep -q yes' || did_not_start openbox
trayer --edge "$edge" --align right --widthtype pixel --width 200 --height 32 --transparent false \
  >"$sandbox/trayer.log" 2>&1 &
pids="$! $pids"
await "$!" tray_on_edge || did_not_start trayer

if [ "$compositor" = 1 ]; then
  xcompmgr >"$sandbox/xcompmgr.log" 2>&1 &
  pids="$! $pids"
  # The window of its _NET_WM_CM_S0 selection.
  await "$!" xdotool search --name '^xcompmgr$' || did_not_start xcompmgr
fi
export MULVO_TEST_COMPOSITOR="$compositor"

# The session bus's services start only as the test asks.
[ -z "$scale" ] || export QT_SCALE_FACTOR="$scale"
"$here/run-on-bus.sh" --keyring $services -- "$@"
