#!/usr/bin/env bash
# Latency of hushing and idle cost of the watcher, measured from outside.
#   bench/watcher_latency.sh [build dir] [copies] [idle seconds]
# Starts its own Xvfb and the real watcher (bench/watcher_host), then:
#  - copies a line holding a fake key with xclip, and times until the clipboard
#    offers the concealed marker (polling TARGETS with xclip); median and p90 of
#    N copies. The in-run baseline is what an instant hush would measure:
#    xclip's own run time for the copy plus the look that saw the marker. The
#    time at which the watcher published its notice is given too: it is free of
#    the looks' granularity;
#  - measures the watcher's CPU time over an idle span from /proc/<pid>/schedstat,
#    beside a bare event loop woken by the same 0.1 s timer (the floor of any
#    watcher that polls) over the same span.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
copies=${2:-50}
idle=${3:-60}
. "$root/bench/watcher_session.sh"
start_host --notices

: >"$scratch/times"
: >"$scratch/baseline"
: >"$scratch/inside"
: >"$scratch/copy"
for i in $(seq "$copies"); do
    line="$(key_line "$i") #$i"
    stamp start
    printf '%s\n' "$line" | xclip -selection clipboard -i
    stamp copied
    wait_hushed 5 || { echo "copy $i was not hushed within 5 s" >&2; exit 1; }
    echo $(( (hushed_ns - start) / 1000 )) >>"$scratch/times"
    echo $(( (copied - start + probe_ns) / 1000 )) >>"$scratch/baseline"
    echo $(( (copied - start) / 1000 )) >>"$scratch/copy"
    hushed=$(awk '$1 == "hushed" { t = $2 } END { print t }' "$scratch/host.out")
    if (( ${hushed:-0} > start )); then echo $(( (hushed - start) / 1000 )) >>"$scratch/inside"; fi
done
median=$(median_of "$scratch/times")
baseline=$(median_of "$scratch/baseline")
printf 'copy to hushed clipboard: median %s ms, p90 %s ms over %d copies\n' \
    "$(ms "$median")" "$(ms "$(p90_of "$scratch/times")")" "$copies"
printf 'baseline (xclip copy + one look): median %s ms; the hush itself: %s ms\n' \
    "$(ms "$baseline")" "$(ms "$(( median - baseline ))")"
printf 'copy started to notice published (told by the watcher): median %s ms, p90 %s ms; xclip copy alone: median %s ms\n' \
    "$(ms "$(median_of "$scratch/inside")")" "$(ms "$(p90_of "$scratch/inside")")" "$(ms "$(median_of "$scratch/copy")")"

# Idle: nothing changes on the clipboard; the poll runs ten times a second.
"$host" --bare >"$scratch/bare.out" 2>/dev/null &
bare_pid=$!
for _ in $(seq 200); do grep -q ready "$scratch/bare.out" 2>/dev/null && break; sleep 0.05; done
sleep 1
before=$(cpu_ns)
bare_before=$(cpu_of "$bare_pid")
sleep "$idle"
after=$(cpu_ns)
bare_after=$(cpu_of "$bare_pid")
kill "$bare_pid" 2>/dev/null || true
printf 'idle CPU over %d s: %.1f ms = %s %% of one core\n' \
    "$idle" "$(echo "($after - $before) / 1000000" | bc -l)" "$(core_share $((after - before)) "$idle")"
printf 'bare event loop woken every 0.1 s, same span: %s %%; the watcher beyond it: %s %%\n' \
    "$(core_share $((bare_after - bare_before)) "$idle")" \
    "$(core_share $(( (after - before) - (bare_after - bare_before) )) "$idle")"
