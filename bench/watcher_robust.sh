#!/usr/bin/env bash
# The watcher against clipboard owners that misbehave or are merely large.
#   bench/watcher_robust.sh [build dir] [churn seconds]
# Starts its own Xvfb and the real watcher (bench/watcher_host) and reports:
#  - a hung owner and an INCR transfer that never sends: the longest main-thread
#    stall around it, and the time from a key copied right after to its hush;
#  - 500 owner changes a second: the watcher's CPU share of one core;
#  - a key plus 200 other formats of 1 MiB: time to hush and peak/resident memory;
#  - a 50 MB text holding a key: time to hush and peak memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
churn=${2:-10}
owner="$build/bench/clipboard_owner"
[ -x "$owner" ] || { echo "missing $owner" >&2; exit 1; }
. "$root/bench/watcher_session.sh"

owner_pid=
stop_owner() {
    if [ -n "$owner_pid" ]; then kill "$owner_pid" 2>/dev/null || true; wait "$owner_pid" 2>/dev/null || true; fi
    owner_pid=
}
# Runs the owner in the background until it holds the clipboard.
start_owner() {
    "$owner" "$@" >"$scratch/owner.out" &
    owner_pid=$!
    for _ in $(seq 200); do grep -q owned "$scratch/owner.out" 2>/dev/null && break; sleep 0.05; done
}
memory() { awk -v key="$1" '$1 == key":" { printf "%.0f MiB", $2 / 1024 }' /proc/"$host_pid"/status; }
ms_since() { echo "scale=1; ($(now_ns) - $1) / 1000000" | bc; }
# The longest gap reported after line $1 of the watcher's output.
longest_gap() { awk -v from="$1" 'NR > from && $1 == "gap" && $2 > max { max = $2 } END { printf "%.1f ms", max }' "$scratch/host.out"; }

for mode in hang incr; do
    start_host --gaps
    sleep 2.2
    seen=$(wc -l <"$scratch/host.out")
    sleep 1.1
    baseline=$(longest_gap "$seen")
    seen=$(wc -l <"$scratch/host.out")
    start_owner "$mode"
    sleep 0.3 # the watcher's poll finds the owner and starts its read
    start=$(now_ns)
    printf '%s\n' "$(key_line 1)" | xclip -selection clipboard -i
    if wait_hushed 20; then hushed="hushed $(ms_since "$start") ms after it"; else hushed="not hushed within 20 s"; fi
    sleep 1.2 # one more report of the longest gap
    stop_owner
    echo "$mode owner: longest main-thread stall $(longest_gap "$seen") (in the second before: $baseline); a key copied right after: $hushed"
    stop_owner
    stop_host
done

start_host
sleep 1
before=$(cpu_ns)
"$owner" churn 500 "$churn" >/dev/null
after=$(cpu_ns)
printf '500 owner changes a second for %d s: %.1f %% of one core\n' \
    "$churn" "$(echo "($after - $before) * 100 / 1000000000 / $churn" | bc -l)"
stop_host

start_host
start=$(now_ns)
key_line 2 | start_owner formats 200 1048576
if wait_hushed 60; then hushed="hushed after $(ms_since "$start") ms"; else hushed="not hushed within 60 s"; fi
sleep 0.5
echo "a key and 200 formats of 1 MiB: $hushed, peak $(memory VmHWM), resident $(memory VmRSS)"
stop_owner
stop_host

start_host
{ key_line 3; echo; head -c 50000000 /dev/zero | tr '\0' 'a'; } >"$scratch/large.txt"
start=$(now_ns)
xclip -selection clipboard -i <"$scratch/large.txt"
if wait_hushed 60; then hushed="hushed after $(ms_since "$start") ms"; else hushed="not hushed within 60 s"; fi
echo "a 50 MB text holding a key: $hushed, peak $(memory VmHWM)"
stop_host
