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
# Nanoseconds on a CPU of the processes given, each by its own totals: every
# thread it ever had and the children it has reaped (utime, stime, cutime and
# cstime of /proc/PID/stat), so that a thread or child that ends during a span
# stays counted, as a sum over the live threads would not. The live threads'
# share comes from their schedstat, in nanoseconds; only the ended ones' stays
# in clock ticks. Give a whole family: a live child counts by its own totals.
cpu_ns() {
    local p hz
    hz=$(getconf CLK_TCK)
    for p in "$@"; do
        # The fields after the command name, which may hold spaces.
        sed 's/^.*) /process /' /proc/"$p"/stat 2>/dev/null || true
        sed 's/^.*) /thread /' /proc/"$p"/task/*/stat 2>/dev/null || true
        sed 's/^/live /' /proc/"$p"/task/*/schedstat 2>/dev/null || true
    done | awk -v hz="$hz" '
        $1 == "process" { ticks += $13 + $14 + $15 + $16 }
        $1 == "thread" { ticks -= $13 + $14 }
        $1 == "live" { ns += $2 }
        END { printf "%.0f", ns + ticks * 1000000000 / hz }'
}
# Nanoseconds as a share of one core over $2 seconds, in per cent.
core_share() { printf '%.4f' "$(echo "$1 * 100 / 1000000000 / $2" | bc -l)"; }
# Kilobytes of proportional set size and of anonymous memory (Anonymous, the
# memory no file backs), summed over the processes given: "PSS ANON".
memory_kb() {
    local p
    for p in "$@"; do cat /proc/"$p"/smaps_rollup 2>/dev/null || true; done |
        awk '/^Pss:/ { pss += $2 } /^Anonymous:/ { anon += $2 } END { printf "%d %d\n", pss, anon }'
}
# The process and all its descendants (the program's launcher, the link
# service and the tools it starts).
family() {
    local p child
    for p in "$@"; do
        echo "$p"
        for child in $(cat /proc/"$p"/task/*/children 2>/dev/null); do family "$child"; done
    done
}
# How many icons of window class $1 trayer holds.
tray_count() {
    local id
    for id in $(xdotool search --class trayer); do xwininfo -tree -id "$id"; done | grep -c "(\"$1\"" || true
}
# Waits until trayer holds an icon of class $1 ($2 of them, default one);
# gives up after 30 s.
wait_tray() {
    local _
    for _ in $(seq 600); do [ "$(tray_count "$1")" -ge "${2:-1}" ] && return 0; sleep 0.05; done
    return 1
}
# min, median and max of the numbers on standard input, one a line.
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "min %s, median %s, max %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
