# Sourced by the benchmarks that run the staged program on a desktop of its
# own (after desktop_session.sh and background.sh): fresh folders per process,
# and the CPU time and memory of processes.

# Fresh folders named $1 (default "user") for the processes started next,
# with onboarding done.
fresh() {
    local user="$scratch/${1:-user}"
    rm -rf "$user" && mkdir -p "$user/config/studio.orlimont.mulvo" "$user/data" "$user/run"
    chmod 0700 "$user/run"
    echo '{"welcomed": true}' >"$user/config/studio.orlimont.mulvo/studio.orlimont.mulvo.json"
    export XDG_CONFIG_HOME="$user/config" XDG_DATA_HOME="$user/data" XDG_RUNTIME_DIR="$user/run"
}
# Nanoseconds on a CPU, summed over every thread of the processes given.
cpu_ns() {
    local p
    for p in "$@"; do cat /proc/"$p"/task/*/schedstat; done | awk '{ sum += $1 } END { printf "%d", sum }'
}
# Nanoseconds as a share of one core over $2 seconds, in per cent.
core_share() { printf '%.4f' "$(echo "$1 * 100 / 1000000000 / $2" | bc -l)"; }
# Kilobytes of proportional set size, summed over the processes given.
pss_kb() {
    local p
    for p in "$@"; do awk '/^Pss:/ { print $2 }' /proc/"$p"/smaps_rollup; done | awk '{ sum += $1 } END { print sum }'
}
# The process and its children (the program's launcher).
family() { echo "$1" $(cat /proc/"$1"/task/*/children 2>/dev/null); }
# Whether trayer holds an icon whose window class is $1.
in_tray() {
    local id
    for id in $(xdotool search --class trayer); do
        xwininfo -tree -id "$id" | grep -q "(\"$1\"" && return 0
    done
    return 1
}
# Waits until trayer holds an icon of class $1; gives up after 30 s.
wait_tray() {
    local _
    for _ in $(seq 600); do in_tray "$1" && return 0; sleep 0.05; done
    return 1
}
# min, median and max of the numbers on standard input, one a line.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "min %s, median %s, max %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
