#!/usr/bin/env bash
# Cost of the clipboard log tool, measured from outside.
#   bench/cliplog_idle.sh [build dir] [reads] [idle seconds]
# Starts its own Xvfb and the tool, makes one copy and N reads with xclip, then
# gives the tool's CPU time for the reads, its CPU time over an idle span (from
# /proc/<pid>/schedstat) and its memory (VmRSS and VmHWM).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
reads=${2:-500}
idle=${3:-60}
tool="$build/stage/libexec/mulvo/mulvo-clipboard-log"
[ -x "$tool" ] || { echo "missing $tool" >&2; exit 1; }
predicate='subsystem == "com.apple.CFPasteboard" AND (eventMessage CONTAINS "has new generation" OR eventMessage BEGINSWITH "CopyData('"'"'Apple CFPasteboard general'"'"'")'

scratch=$(mktemp -d)
xvfb_pid= tool_pid=
cleanup() {
    [ -n "$tool_pid" ] && kill "$tool_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
read -r -u "$displayfd" number
export DISPLAY=:$number

"$tool" stream --style ndjson --level debug --predicate "$predicate" >"$scratch/lines" 2>"$scratch/errors" &
tool_pid=$!
for _ in $(seq 200); do grep -q ready "$scratch/lines" 2>/dev/null && break; sleep 0.05; done
grep -q ready "$scratch/lines" || { cat "$scratch/errors" >&2; exit 1; }

cpu_ns() { awk '{ print $1 }' /proc/"$tool_pid"/schedstat; }
memory() { grep -E '^(VmRSS|VmHWM)' /proc/"$tool_pid"/status | tr -s ' \t\n' ' '; }
echo "after start: $(memory)"

echo "some text" | xclip -selection clipboard -i 2>/dev/null # its child outlives the server
before=$(cpu_ns)
for _ in $(seq "$reads"); do xclip -selection clipboard -o -t UTF8_STRING >/dev/null; done
after=$(cpu_ns)
sleep 0.5
got=$(grep -c CopyData "$scratch/lines" || true)
printf '%d reads (%d lines): %.1f ms of CPU, %.1f us per read\n' "$reads" "$got" \
    "$(echo "($after - $before) / 1000000" | bc -l)" "$(echo "($after - $before) / 1000 / $reads" | bc -l)"
echo "after the reads: $(memory)"

before=$(cpu_ns)
sleep "$idle"
after=$(cpu_ns)
printf 'idle CPU over %d s: %.3f ms\n' "$idle" "$(echo "($after - $before) / 1000000" | bc -l)"
echo "after idling: $(memory)"
