#!/usr/bin/env bash
# Hush latency and idle cost of the real program, measured from outside on a
# desktop of its own (tests/session/run-desktop.sh: X server, window manager,
# tray, session bus, keyring and a fresh home).
#   bench/watcher_latency.sh [build dir] [copies] [idle seconds] [runs] [before build]
# Each of <runs> runs:
#  - hush: the staged `mulvo --autostart` (onboarding done) runs alone;
#    clip_probe copies a fresh fake key <copies> times and takes, on the X
#    server's clock, the time from the copy's owner change to the next owner
#    change whose TARGETS offer the concealed marker (its own clock beside it,
#    finer than the server's milliseconds). The reference in the same run: the
#    probe's instant husher, which reads TARGETS and the text and takes the
#    clipboard back with the marker, the least a hush can cost;
#  - idle: the program and a bare Qt tray program (tray_baseline) side by side
#    over the same <idle> seconds, CPU time of each whole process family (the
#    program's launcher and link service included) from each process's own
#    totals, so that threads and children that end during the span stay counted.
# With [before build] its staged program is measured too, in the same runs.
# Then min, median and max over the runs of each figure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
copies=${2:-50}
idle=${3:-180}
runs=${4:-3}
before=${5:+$(cd "$5" && pwd)}
# shellcheck source=bench/desktop_session.sh
. "$root/bench/desktop_session.sh"
in_desktop_session "$0" "$build" "$copies" "$idle" "$runs" ${before:+"$before"}

probe=${CLIP_PROBE:-"$build/bench/clip_probe"}
baseline="$build/bench/tray_baseline"
# shellcheck source=bench/background.sh
. "$root/bench/background.sh"
# shellcheck source=bench/program_session.sh
. "$root/bench/program_session.sh"
programs=("$build/stage/bin/mulvo")
names=(after)
if [ -n "$before" ]; then programs+=("$before/stage/bin/mulvo"); names+=(before); fi
require "$probe" "$baseline" "${programs[@]}"
echo "watcher_latency: $runs runs, $copies copies, $idle s idle, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# The median hush of clip_probe against what runs now, server time and probe clock.
hush_ms() {
    "$probe" hush "$copies" >"$scratch/hush.out" || exit 1
    awk '/server time/ { s = $9 } /probe clock/ { c = $9 } END { printf "%s %s\n", s, c }' "$scratch/hush.out" |
        tr -d ,
}

for run in $(seq "$runs"); do
    "$probe" husher >"$scratch/husher.out" &
    pid=$!
    for _ in $(seq 100); do grep -q ready "$scratch/husher.out" && break; sleep 0.05; done
    read -r server clock < <(hush_ms)
    stop
    echo "reference $server $clock" >>"$scratch/hush"
    for i in "${!programs[@]}"; do
        fresh "${names[$i]}"
        "${programs[$i]}" --autostart >/dev/null 2>&1 &
        pid=$!
        wait_tray mulvo || { echo "no tray icon for ${names[$i]}" >&2; exit 1; }
        sleep 1
        read -r server clock < <(hush_ms)
        stop
        echo "${names[$i]} $server $clock" >>"$scratch/hush"
    done

    # Idle, side by side over the same span.
    fresh baseline
    "$baseline" >/dev/null 2>&1 &
    idle_pids=("$!")
    for i in "${!programs[@]}"; do
        fresh "${names[$i]}"
        "${programs[$i]}" --autostart >/dev/null 2>&1 &
        idle_pids+=("$!")
    done
    if ! wait_tray tray_baseline || ! wait_tray mulvo; then echo "no tray icon for the idle run" >&2; exit 1; fi
    sleep 5
    idle_names=(baseline "${names[@]}")
    starts=()
    for p in "${idle_pids[@]}"; do starts+=("$(cpu_ns $(family "$p"))"); done
    sleep "$idle"
    for i in "${!idle_pids[@]}"; do
        spent=$(( $(cpu_ns $(family "${idle_pids[$i]}")) - starts[i] ))
        echo "${idle_names[$i]} $(core_share "$spent" "$idle")" >>"$scratch/idle"
    done
    kill "${idle_pids[@]}" 2>/dev/null || true
    wait "${idle_pids[@]}" 2>/dev/null || true
    echo "run $run:"
    tail -n $(( ${#programs[@]} + 1 )) "$scratch/hush" | sed 's/^/  hush (server ms, probe ms) /'
    tail -n $(( ${#programs[@]} + 1 )) "$scratch/idle" | sed 's/^/  idle (% of a core) /'
done

echo "== over $runs runs: median hush per run (ms, server clock / probe clock), idle (% of one core)"
for name in reference "${names[@]}"; do
    printf '%-9s hush %s / %s\n' "$name" "$(awk -v n="$name" '$1 == n { print $2 }' "$scratch/hush" | spread)" \
        "$(awk -v n="$name" '$1 == n { print $3 }' "$scratch/hush" | spread)"
done
for name in baseline "${names[@]}"; do
    printf '%-9s idle %s\n' "$name" "$(awk -v n="$name" '$1 == n { print $2 }' "$scratch/idle" | spread)"
done
