#!/usr/bin/env bash
# Who read a hushed copy: latency and idle cost of the link, measured from outside.
#   bench/link_latency.sh [build dir] [rounds] [idle seconds] [further reads]
# Starts its own Xvfb and the real watcher (bench/watcher_host) following the
# staged link service and clipboard log tool, then:
#  - N rounds: clip_probe copies a new fake key and waits for the hush, then
#    reads the clipboard and gives the wall-clock time of its read request;
#    the figure is from that request to the host printing the recorded
#    reading. The in-run reference is the read's own round trip, from the
#    request to the data in the probe's hands. Goals: median <= 20 ms and
#    <= 10 ms above the reference's median, p90 <= 40 ms;
#  - CPU time of service and tool together over an idle span (goal < 0.01 % of
#    one core), beside the watcher's own;
#  - VmRSS of service (goal < 12 MB) and tool (< 8 MB), and again after the
#    further reads (goal: at most 1 MB more).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
rounds=${2:-50}
idle=${3:-60}
reads=${4:-500}
. "$root/bench/watcher_session.sh"
service="$build/stage/libexec/mulvo/studio.orlimont.mulvo.link"
[ -x "$service" ] || { echo "missing $service" >&2; exit 1; }
start_host --link "$service"
for _ in $(seq 1200); do grep -q '^service ' "$scratch/host.out" && break; sleep 0.05; done
service_pid=$(awk '/^service / { print $2; exit }' "$scratch/host.out")
[ -n "$service_pid" ] || { echo "the link service did not start watching" >&2; cat "$scratch/host.err" >&2; exit 1; }
# The file ends without a newline, which read reports as end of input.
read -r tool_pid _ </proc/"$service_pid"/task/"$service_pid"/children || true
[ -n "${tool_pid:-}" ] || { echo "the clipboard log tool is not running" >&2; exit 1; }
readings() { grep -c '^reading' "$scratch/host.out" || true; }

: >"$scratch/times"
: >"$scratch/baseline"
probe=${CLIP_PROBE:-"$build/bench/clip_probe"}
[ -x "$probe" ] || { echo "missing $probe" >&2; exit 1; }
for i in $(seq "$rounds"); do
    "$probe" hush 1 "$i" >/dev/null || { echo "copy $i was not hushed" >&2; exit 1; }
    seen=$(readings)
    read -r _ start took < <("$probe" read) || { echo "read $i failed" >&2; exit 1; }
    echo "$took" >>"$scratch/baseline"
    limit=$(( start + 5000000000 ))
    until (( $(readings) > seen )); do
        (( $(now_ns) < limit )) || { echo "the read of copy $i was not recorded within 5 s" >&2; exit 1; }
        sleep 0.001
    done
    at=$(awk '/^reading/ { t = $2 } END { print t }' "$scratch/host.out")
    echo $(( (at - start) / 1000 )) >>"$scratch/times"
done
median=$(median_of "$scratch/times")
baseline=$(median_of "$scratch/baseline")
printf 'read request to recorded reading: median %s ms, p90 %s ms over %d rounds\n' \
    "$(ms "$median")" "$(ms "$(p90_of "$scratch/times")")" "$rounds"
printf 'reference (the read request to its data): median %s ms; above it: %s ms\n' "$(ms "$baseline")" \
    "$(ms $((median - baseline)))"

rss() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' /proc/"$1"/status; }
echo "VmRSS after the rounds: service $(rss "$service_pid") MB, tool $(rss "$tool_pid") MB"

sleep 1
link_before=$(cpu_of "$service_pid" "$tool_pid")
host_before=$(cpu_ns)
sleep "$idle"
link_after=$(cpu_of "$service_pid" "$tool_pid")
host_after=$(cpu_ns)
printf 'idle CPU over %d s: link (service + tool) %.3f ms = %s %% of one core; watcher %.3f ms = %s %%\n' "$idle" \
    "$(echo "($link_after - $link_before) / 1000000" | bc -l)" "$(core_share $((link_after - link_before)) "$idle")" \
    "$(echo "($host_after - $host_before) / 1000000" | bc -l)" "$(core_share $((host_after - host_before)) "$idle")"

service_rss=$(rss "$service_pid") tool_rss=$(rss "$tool_pid")
for _ in $(seq "$reads"); do xclip -selection clipboard -o -t UTF8_STRING >/dev/null; done
printf 'VmRSS after %d further reads: service %s MB (was %s), tool %s MB (was %s)\n' "$reads" \
    "$(rss "$service_pid")" "$service_rss" "$(rss "$tool_pid")" "$tool_rss"
