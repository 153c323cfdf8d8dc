# Sourced by the watcher benchmarks. Starts a private Xvfb (exported as DISPLAY)
# and gives helpers to run the real watcher (watcher_host) on it.
# Expects $build; sets $scratch and $host_pid; cleans up on exit.
host="$build/bench/watcher_host"
[ -x "$host" ] || { echo "missing $host (build with MULVO_BENCH=ON)" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb_pid= host_pid=
stop_host() {
    if [ -n "$host_pid" ]; then kill "$host_pid" 2>/dev/null || true; wait "$host_pid" 2>/dev/null || true; fi
    host_pid=
}
cleanup() {
    stop_host
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# Starts the watcher with a fresh history; its output goes to $scratch/host.out.
start_host() {
    rm -rf "$scratch/home" && mkdir -p "$scratch/home"
    HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config" \
        "$host" "$scratch/home" "$@" >"$scratch/host.out" 2>"$scratch/host.err" &
    host_pid=$!
    for _ in $(seq 200); do grep -q ready "$scratch/host.out" 2>/dev/null && break; sleep 0.05; done
}

now_ns() { date +%s%N; }
# Nanoseconds on a CPU, summed over the watcher's threads (Qt keeps an X reader thread).
cpu_ns() { cpu_of "$host_pid"; }
# A line holding a fake GitHub token, different for each argument.
key_line() { printf 'export GITHUB_TOKEN=gh''p_Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p%s' "$(( $1 % 10 ))"; }
# Waits until the clipboard offers the concealed marker; gives up after $1 seconds.
# Sets $probe_ns to the run time of the last look, the one that saw it.
# (xclip -o waits for ever when the owner it asked goes away meanwhile.)
wait_hushed() {
    local limit=$(( $(now_ns) + $1 * 1000000000 )) started
    while :; do
        started=$(now_ns)
        timeout 2 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q '^org.nspasteboard.ConcealedType$' &&
            break
        (( $(now_ns) < limit )) || return 1
    done
    probe_ns=$(( $(now_ns) - started ))
}
# The median and the 90th percentile of the numbers in a file, one a line.
median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
p90_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9 + 0.5)] }'; }
# Microseconds as milliseconds with one decimal.
ms() { printf '%.1f' "$(echo "$1 / 1000" | bc -l)"; }
# Nanoseconds on a CPU, summed over the threads of the processes given.
cpu_of() { for p in "$@"; do cat /proc/"$p"/task/*/schedstat; done | awk '{ sum += $1 } END { printf "%d", sum }'; }
# Nanoseconds as a share of one core over $2 seconds, in per cent.
core_share() { printf '%.4f' "$(echo "$1 * 100 / 1000000000 / $2" | bc -l)"; }
