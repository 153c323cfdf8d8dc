#!/usr/bin/env bash
# Latency of hushing and idle cost of the watcher, measured from outside.
#   bench/watcher_latency.sh [build dir] [copies] [idle seconds]
# Starts its own Xvfb and the real watcher (bench/watcher_host), then:
#  - copies a line holding a fake key with xclip, and times until the clipboard
#    offers the concealed marker (polling TARGETS with xclip); median and p90 of
#    N copies. The in-run baseline is what an instant hush would measure:
#    xclip's own run time for the copy plus the look that saw the marker;
#  - measures the watcher's CPU time over an idle span from /proc/<pid>/schedstat.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
copies=${2:-50}
idle=${3:-60}
. "$root/bench/watcher_session.sh"
start_host

: >"$scratch/times"
: >"$scratch/baseline"
for i in $(seq "$copies"); do
    start=$(now_ns)
    printf '%s #%d\n' "$(key_line "$i")" "$i" | xclip -selection clipboard -i
    copied=$(now_ns)
    wait_hushed 5 || { echo "copy $i was not hushed within 5 s" >&2; exit 1; }
    echo $(( ($(now_ns) - start) / 1000 )) >>"$scratch/times"
    echo $(( (copied - start + probe_ns) / 1000 )) >>"$scratch/baseline"
done
median=$(median_of "$scratch/times")
baseline=$(median_of "$scratch/baseline")
printf 'copy to hushed clipboard: median %s ms, p90 %s ms over %d copies\n' \
    "$(ms "$median")" "$(ms "$(p90_of "$scratch/times")")" "$copies"
printf 'baseline (xclip copy + one look): median %s ms; the hush itself: %s ms\n' \
    "$(ms "$baseline")" "$(ms "$(( median - baseline ))")"

# Idle: nothing changes on the clipboard; the poll runs ten times a second.
sleep 1
before=$(cpu_ns)
sleep "$idle"
after=$(cpu_ns)
printf 'idle CPU over %d s: %.1f ms = %s %% of one core\n' \
    "$idle" "$(echo "($after - $before) / 1000000" | bc -l)" "$(core_share $((after - before)) "$idle")"
