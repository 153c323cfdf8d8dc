#!/usr/bin/env bash
# Start-up, memory and idle cost of the whole program, against a bare Qt tray
# program (tray_baseline) and the watcher alone (watcher_host), measured in the
# same run on a desktop of its own (tests/session/run-desktop.sh).
#   bench/app_startup.sh [build dir] [runs] [idle seconds]
# Each process runs alone with fresh folders; the first run of each series is
# discarded (it pays for cold files), then the median of <runs> is given:
#  - exec to the tray icon embedded in trayer: Mulvo (--autostart, onboarding
#    done) and the baseline;
#  - exec to the first copy hushed: another program (clipboard_owner keys) copies
#    a fresh fake key every 20 ms until the clipboard offers the concealed marker;
#  - PSS (smaps_rollup; Mulvo with its launcher) after 10 s idle, with an empty
#    history and with 2000 text clips, and the baseline's;
#  - CPU time over <idle> seconds idle, all threads: Mulvo and the watcher alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
runs=${2:-10}
idle=${3:-60}
# shellcheck source=bench/desktop_session.sh
. "$root/bench/desktop_session.sh"
in_desktop_session "$0" "$build" "$runs" "$idle"

mulvo="$build/stage/bin/mulvo"
baseline="$build/bench/tray_baseline"
host="$build/bench/watcher_host"
fill="$build/bench/history_fill"
owner="$build/bench/clipboard_owner"
# shellcheck source=bench/background.sh
. "$root/bench/background.sh"
require "$mulvo" "$baseline" "$host" "$fill" "$owner"

now_ns() { date +%s%N; }
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%d\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { echo "scale=1; $1 / 1000000" | bc; }
mb() { echo "scale=1; $1 / 1024" | bc; }

# Fresh folders for the next process, with onboarding done.
fresh() {
    rm -rf "$scratch/user" && mkdir -p "$scratch/user/config/studio.orlimont.mulvo" "$scratch/user/data" "$scratch/user/run"
    chmod 0700 "$scratch/user/run"
    echo '{"welcomed": true}' >"$scratch/user/config/studio.orlimont.mulvo/studio.orlimont.mulvo.json"
    export XDG_CONFIG_HOME="$scratch/user/config" XDG_DATA_HOME="$scratch/user/data" XDG_RUNTIME_DIR="$scratch/user/run"
}
# Whether trayer holds an icon whose window class is $1.
in_tray() {
    local id
    for id in $(xdotool search --class trayer); do
        xwininfo -tree -id "$id" | grep -q "(\"$1\"" && return 0
    done
    return 1
}
# Waits until trayer holds an icon of class $1; gives up after 20 s.
wait_tray() {
    local limit=$(( $(now_ns) + 20000000000 ))
    until in_tray "$1"; do (( $(now_ns) < limit )) || return 1; done
}
# Nanoseconds on a CPU, summed over every thread of the processes given.
cpu_ns() {
    local p
    for p in "$@"; do cat /proc/"$p"/task/*/schedstat; done | awk '{ sum += $1 } END { printf "%d", sum }'
}
# Kilobytes of proportional set size, summed over the processes given.
pss_kb() {
    local p
    for p in "$@"; do awk '/^Pss:/ { print $2 }' /proc/"$p"/smaps_rollup; done | awk '{ sum += $1 } END { print sum }'
}
# The process and its children (Mulvo's launcher).
family() { echo "$1" $(cat /proc/"$1"/task/*/children 2>/dev/null); }

# Exec to icon, one series: prints nanoseconds per run, the first discarded.
icon_series() {
    local class=$1; shift
    for i in $(seq 0 "$runs"); do
        fresh
        local start; start=$(now_ns)
        "$@" >/dev/null 2>&1 &
        pid=$!
        wait_tray "$class" || { echo "no tray icon for $class" >&2; exit 1; }
        local took=$(( $(now_ns) - start ))
        stop
        [ "$i" -gt 0 ] && echo "$took"
    done
    return 0
}

echo "== exec to tray icon (median of $runs)"
base_icon=$(icon_series tray_baseline "$baseline" | median)
mulvo_icon=$(icon_series mulvo "$mulvo" --autostart | median)
printf 'baseline %s ms, Mulvo %s ms (goal: within baseline + 150 ms)\n' "$(ms "$base_icon")" "$(ms "$mulvo_icon")"

echo "== exec to first copy hushed (median of $runs)"
# clipboard_owner copies a fresh key every 20 ms until the owner that takes the
# clipboard from it offers the concealed marker.
: >"$scratch/hushed"
for i in $(seq 0 "$runs"); do
    fresh
    start=$(now_ns)
    "$mulvo" --autostart >/dev/null 2>&1 &
    pid=$!
    timeout 30 "$owner" keys 20 >/dev/null || { echo "no copy hushed within 30 s" >&2; exit 1; }
    took=$(( $(now_ns) - start ))
    stop
    [ "$i" -gt 0 ] && echo "$took" >>"$scratch/hushed"
done
mulvo_hushed=$(median <"$scratch/hushed")
printf 'Mulvo %s ms (goal: within its icon time + 150 ms = %s ms)\n' "$(ms "$mulvo_hushed")" "$(ms $(( mulvo_icon + 150000000 )))"
# For reference: the same from the first copy, with a watcher that runs already.
fresh
mkdir -p "$scratch/host"
"$host" "$scratch/host" >/dev/null 2>&1 &
pid=$!
sleep 2
: >"$scratch/running"
for i in $(seq 0 "$runs"); do
    start=$(now_ns)
    timeout 30 "$owner" keys 20 >/dev/null || { echo "no copy hushed within 30 s" >&2; exit 1; }
    [ "$i" -gt 0 ] && echo $(( $(now_ns) - start )) >>"$scratch/running"
done
stop
printf 'the same from the first copy with the watcher already running: %s ms\n' "$(ms "$(median <"$scratch/running")")"

echo "== PSS after 10 s idle"
memory() {
    local class=$1; shift
    "$@" >/dev/null 2>&1 &
    pid=$!
    wait_tray "$class" || { echo "no tray icon for $class" >&2; exit 1; }
    sleep 10
    pss_kb $(family "$pid")
    stop
}
fresh
base_pss=$(memory tray_baseline "$baseline")
fresh
empty_pss=$(memory mulvo "$mulvo" --autostart)
fresh
"$fill" "$XDG_DATA_HOME/Mulvo/history.sealed" 2000
full_pss=$(memory mulvo "$mulvo" --autostart)
printf 'baseline %s MB, Mulvo %s MB with an empty history (goal: within baseline + 15 MB), %s MB with 2000 text clips\n' \
    "$(mb "$base_pss")" "$(mb "$empty_pss")" "$(mb "$full_pss")"

echo "== CPU over $idle s idle"
idle_cpu() {
    sleep 2
    local before; before=$(cpu_ns "$@")
    sleep "$idle"
    echo $(( $(cpu_ns "$@") - before ))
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
mulvo_cpu=$(idle_cpu $(family "$pid"))
stop
printf 'watcher alone %s ms, Mulvo %s ms (goal: within 20 %% of the watcher)\n' "$(ms "$host_cpu")" "$(ms "$mulvo_cpu")"
