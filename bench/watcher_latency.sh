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
host="$build/bench/watcher_host"
[ -x "$host" ] || { echo "missing $host (build with MULVO_BENCH=ON)" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid= host_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
    "$host" "$scratch" >"$scratch/host.out" 2>"$scratch/host.err" &
host_pid=$!
for _ in $(seq 200); do grep -q ready "$scratch/host.out" 2>/dev/null && break; sleep 0.05; done

now_ns() { date +%s%N; }
key_part() { printf 'Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p%s' "$1"; }

: >"$scratch/times"
for i in $(seq "$copies"); do
    line="export GITHUB_TOKEN=gh""p_$(key_part $((i % 10)))"
    start=$(now_ns)
    printf '%s #%d\n' "$line" "$i" | xclip -selection clipboard -i
    until xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q '^org.nspasteboard.ConcealedType$'; do
        if (( $(now_ns) - start > 5000000000 )); then echo "copy $i was not hushed within 5 s" >&2; exit 1; fi
    done
    echo $(( ($(now_ns) - start) / 1000 )) >>"$scratch/times"
done
median_us=$(sort -n "$scratch/times" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
p90_us=$(sort -n "$scratch/times" | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9 + 0.5)] }')
printf 'copy to hushed clipboard: median %.1f ms, p90 %.1f ms over %d copies\n' \
    "$(echo "$median_us / 1000" | bc -l)" "$(echo "$p90_us / 1000" | bc -l)" "$copies"

# Idle: nothing changes on the clipboard; the poll runs ten times a second.
sleep 1
# Nanoseconds on a CPU, summed over the process's threads (Qt keeps an X reader thread).
cpu_ns() { cat /proc/"$host_pid"/task/*/schedstat | awk '{ sum += $1 } END { printf "%d", sum }'; }
before=$(cpu_ns)
sleep "$idle"
after=$(cpu_ns)
printf 'idle CPU over %d s: %.1f ms = %.4f %% of one core\n' \
    "$idle" "$(echo "($after - $before) / 1000000" | bc -l)" "$(echo "($after - $before) * 100 / 1000000000 / $idle" | bc -l)"
