#!/usr/bin/env bash
# Start-up, memory and idle cost of the whole program, against a bare Qt tray
# program (tray_baseline) and the watcher alone (watcher_host), measured in the
# same run on a desktop of its own (tests/session/run-desktop.sh).
#   bench/app_startup.sh [build dir] [runs] [idle seconds] [before build]
# Each process runs alone with fresh folders; the first run of each series is
# discarded (it pays for cold files):
#  - exec to the tray icon embedded in trayer and viewable, and exec to the
#    first copy hushed, both timed by clip_probe (it starts the program, copies
#    a fresh fake key every 20 ms and waits for the concealed marker): the
#    baseline, then Mulvo (--autostart, onboarding done), and the staged
#    program of [before build] too when given, in turn within each run;
#  - PSS and anonymous memory (smaps_rollup, each whole process family) after
#    10 s idle: the baseline and Mulvo with an empty history and with 2000 text
#    clips side by side, read at the same moments several times;
#  - CPU time over <idle> seconds idle, each process's own totals (ended
#    threads and reaped children included): Mulvo's family and the watcher alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
runs=${2:-10}
idle=${3:-60}
before=${4:+$(cd "$4" && pwd)}
# shellcheck source=bench/desktop_session.sh
. "$root/bench/desktop_session.sh"
in_desktop_session "$0" "$build" "$runs" "$idle" ${before:+"$before"}

mulvo="$build/stage/bin/mulvo"
baseline="$build/bench/tray_baseline"
host="$build/bench/watcher_host"
fill="$build/bench/history_fill"
probe=${CLIP_PROBE:-"$build/bench/clip_probe"}
# shellcheck source=bench/background.sh
. "$root/bench/background.sh"
# shellcheck source=bench/program_session.sh
. "$root/bench/program_session.sh"
require "$mulvo" "$baseline" "$host" "$fill" "$probe" ${before:+"$before/stage/bin/mulvo"}

ms() { echo "scale=1; $1 / 1000000" | bc; }

echo "== exec to tray icon and to first copy hushed ($runs runs, load average $(cut -d' ' -f1-3 /proc/loadavg))"
: >"$scratch/start"
for i in $(seq 0 "$runs"); do
    fresh
    "$probe" launch tray_baseline -- "$baseline" | sed 's/^/baseline /' >"$scratch/one"
    for program in after ${before:+before}; do
        fresh
        binary=$mulvo
        [ "$program" = before ] && binary=$before/stage/bin/mulvo
        "$probe" launch mulvo --hush -- "$binary" --autostart | sed "s/^/$program /" >>"$scratch/one"
    done
    [ "$i" -gt 0 ] && cat "$scratch/one" >>"$scratch/start"
done
base_icon=$(awk '$1 == "baseline" && $2 == "icon" { print $3 }' "$scratch/start" | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
for program in baseline after ${before:+before}; do
    for what in icon hushed; do
        values=$(awk -v p="$program" -v w="$what" '$1 == p && $2 == w { print $3 }' "$scratch/start")
        [ -n "$values" ] || continue
        median=$(sort -g <<<"$values" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
        printf '%-8s exec to %-6s %s ms; median - baseline icon median: %s ms\n' "$program" "$what" \
            "$(spread <<<"$values")" "$(echo "$median - $base_icon" | bc)"
    done
done
echo "(goals: icon within the baseline's + 150 ms, first copy hushed within the baseline's icon + 300 ms)"

echo "== memory after 10 s idle, side by side"
# The baseline and Mulvo with an empty and with a full history run at once on
# this desktop, and each family is read at the same moments, $reads times.
reads=5
fresh baseline
"$baseline" >/dev/null 2>&1 &
memory_pids=("$!")
fresh empty
"$mulvo" --autostart >/dev/null 2>&1 &
memory_pids+=("$!")
fresh full
"$fill" "$XDG_DATA_HOME/Mulvo/history.sealed" 2000
"$mulvo" --autostart >/dev/null 2>&1 &
memory_pids+=("$!")
memory_names=(baseline empty full)
if ! wait_tray tray_baseline || ! wait_tray mulvo 2; then echo "no tray icons for the memory run" >&2; exit 1; fi
sleep 10
: >"$scratch/memory"
for _ in $(seq "$reads"); do
    for i in "${!memory_pids[@]}"; do
        echo "${memory_names[$i]} $(memory_kb $(family "${memory_pids[$i]}"))" >>"$scratch/memory"
    done
    sleep 2
done
kill "${memory_pids[@]}" 2>/dev/null || true
wait "${memory_pids[@]}" 2>/dev/null || true
# MB of column $2 of the reads of $1, as min, median and max.
memory_mb() { awk -v n="$1" -v c="$2" '$1 == n { printf "%.1f\n", $c / 1024 }' "$scratch/memory" | spread; }
for name in "${memory_names[@]}"; do
    printf '%-8s PSS %s MB; anonymous %s MB\n' "$name" "$(memory_mb "$name" 2)" "$(memory_mb "$name" 3)"
done
echo "(empty: Mulvo with an empty history, full: with 2000 text clips; goal: empty within the baseline's PSS + 15 MB)"

echo "== CPU over $idle s idle"
# The CPU of process $1's family over the idle span, the family read at each end.
idle_cpu() {
    sleep 2
    local from; from=$(cpu_ns $(family "$1"))
    sleep "$idle"
    echo $(( $(cpu_ns $(family "$1")) - from ))
}
fresh
mkdir -p "$scratch/host"
"$host" "$scratch/host" >/dev/null 2>&1 &
pid=$!
host_cpu=$(idle_cpu "$pid")
stop
fresh
"$mulvo" --autostart >/dev/null 2>&1 &
pid=$!
wait_tray mulvo || { echo "no tray icon for Mulvo" >&2; exit 1; }
mulvo_cpu=$(idle_cpu "$pid")
stop
printf 'watcher alone %s ms, Mulvo %s ms (goal: within 20 %% of the watcher)\n' "$(ms "$host_cpu")" "$(ms "$mulvo_cpu")"
