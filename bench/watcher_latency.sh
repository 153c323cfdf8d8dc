#!/usr/bin/env bash
# Latency of hushing and idle cost of the watcher, measured from outside.
#   bench/watcher_latency.sh [build dir] [copies] [idle seconds]
# Starts its own Xvfb and the real watcher (bench/watcher_host), then:
#  - copies a line holding a fake key with xclip, and times until the clipboard
#    offers the concealed marker (polling TARGETS with xclip); median of N copies;
#  - measures the watcher's CPU time over an idle span from /proc/<pid>/stat.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
copies=${2:-50}
idle=${3:-60}
. "$root/bench/watcher_session.sh"
start_host

: >"$scratch/times"
for i in $(seq "$copies"); do
    start=$(now_ns)
    printf '%s #%d\n' "$(key_line "$i")" "$i" | xclip -selection clipboard -i
    wait_hushed 5 || { echo "copy $i was not hushed within 5 s" >&2; exit 1; }
    echo $(( ($(now_ns) - start) / 1000 )) >>"$scratch/times"
done
median_us=$(sort -n "$scratch/times" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
p90_us=$(sort -n "$scratch/times" | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9 + 0.5)] }')
printf 'copy to hushed clipboard: median %.1f ms, p90 %.1f ms over %d copies\n' \
    "$(echo "$median_us / 1000" | bc -l)" "$(echo "$p90_us / 1000" | bc -l)" "$copies"

# Idle: nothing changes on the clipboard; the poll runs ten times a second.
sleep 1
before=$(cpu_ns)
sleep "$idle"
after=$(cpu_ns)
printf 'idle CPU over %d s: %.1f ms = %.4f %% of one core\n' \
    "$idle" "$(echo "($after - $before) / 1000000" | bc -l)" "$(echo "($after - $before) * 100 / 1000000000 / $idle" | bc -l)"
