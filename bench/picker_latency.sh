#!/usr/bin/env bash
# The picker on its global shortcut, on a desktop of its own
# (tests/session/run-desktop.sh): picker_host runs the real picker over a
# history of 2000 clips, and picker_probe times from the XTest press of
# Ctrl+Alt+V to the picker mapped and painted (XDamage), Escape between: the
# first opening, then the median and p90 of the warm ones. Baseline in the same
# run: a plain Qt window in a process of its own (panel_baseline), shown on its
# grab of Ctrl+Alt+B.
# A window made ahead of its first opening has that opening timed to its first
# paint, as the warm ones are. Goal: the first opening and the warm median
# each within the baseline's warm median + 15 ms.
#   bench/picker_latency.sh [build dir] [warm openings]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
warm=${2:-50}
# shellcheck source=bench/desktop_session.sh
. "$root/bench/desktop_session.sh"
in_desktop_session "$0" "$build" "$warm"

host="$build/bench/picker_host"
baseline="$build/bench/panel_baseline"
probe="$build/bench/picker_probe"
# shellcheck source=bench/background.sh
. "$root/bench/background.sh"
require "$host" "$baseline" "$probe"

setxkbmap us
echo "picker_latency: $warm warm openings, load average $(cut -d' ' -f1-3 /proc/loadavg)"
# Starts a program that says "ready" once its shortcut is held; its pid in $pid.
start_ready() {
  local program=$1 log="$scratch/$(basename "$1").log"
  "$program" >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q '^ready$' "$log" && return 0
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; exit 1; }
    sleep 0.1
  done
  echo "picker_latency: $(basename "$program") did not start" >&2
  exit 1
}
start_ready "$baseline"
baseline_pid=$pid
trap 'kill "$baseline_pid" 2>/dev/null || true; stop; rm -rf "$scratch"' EXIT
start_ready "$host"
"$probe" "$warm"
