# Sourced by the watcher benchmarks. Starts a private Xvfb (exported as DISPLAY)
# and gives helpers to run the real watcher (watcher_host) on it.
# Expects $build; sets $scratch and $host_pid; cleans up on exit.
host="$build/bench/watcher_host"
[ -x "$host" ] || { echo "missing $host (build with MULVO_BENCH=ON)" >&2; exit 1; }

. "$(dirname "${BASH_SOURCE[0]}")/clipboard_probe.sh"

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

# Nanoseconds on a CPU, summed over the watcher's threads (Qt keeps an X reader thread).
cpu_ns() { cpu_of "$host_pid"; }
# Nanoseconds on a CPU, summed over the threads of the processes given.
cpu_of() { for p in "$@"; do cat /proc/"$p"/task/*/schedstat; done | awk '{ sum += $1 } END { printf "%d", sum }'; }
# Nanoseconds as a share of one core over $2 seconds, in per cent.
core_share() { printf '%.4f' "$(echo "$1 * 100 / 1000000000 / $2" | bc -l)"; }
