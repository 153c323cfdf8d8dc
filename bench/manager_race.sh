#!/usr/bin/env bash
# What the hint can and cannot do against a clipboard manager that reads every
# copy at once: CopyQ, set up to ignore copies carrying x-kde-passwordManagerHint,
# beside the real Mulvo (--autostart) on a desktop of its own
# (tests/session/run-desktop.sh).
#   bench/manager_race.sh [build dir] [copies]
# For each of <copies> copies of a fresh fake key by xclip it takes the time
# from the copy until the clipboard offers Mulvo's concealed marker (polling
# TARGETS with xclip), then whether CopyQ recorded the outside copy: its newest
# item is the copied line. CopyQ ignores the hinted rewrite, so a recorded line
# was read before Mulvo rewrote it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
copies=${2:-50}
if [ -z "${MULVO_BENCH_SESSION:-}" ]; then
    export MULVO_BENCH_SESSION=1
    exec "$root/tests/session/run-desktop.sh" "$0" "$build" "$copies"
fi

mulvo="$build/stage/bin/mulvo"
[ -x "$mulvo" ] || { echo "missing $mulvo" >&2; exit 1; }
command -v copyq >/dev/null || { echo "copyq is not installed (scripts/setup.sh)" >&2; exit 1; }

scratch=$(mktemp -d)
pids=
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT

mkdir -p "$XDG_CONFIG_HOME/copyq" "$XDG_CONFIG_HOME/studio.orlimont.mulvo"
printf '%s\n' '[Commands]' '1\Name=Ignore copies hidden from managers' '1\Input=x-kde-passwordManagerHint' \
    '1\Automatic=true' '1\Ignore=true' 'size=1' >"$XDG_CONFIG_HOME/copyq/copyq-commands.ini"
echo '{"welcomed": true}' >"$XDG_CONFIG_HOME/studio.orlimont.mulvo/studio.orlimont.mulvo.json"

copyq >"$scratch/copyq.log" 2>&1 &
pids="$!"
for _ in $(seq 100); do copyq count >/dev/null 2>&1 && break; sleep 0.1; done
"$mulvo" --autostart >"$scratch/mulvo.log" 2>&1 &
pids="$! $pids"

now_ns() { date +%s%N; }
# A line holding a fake GitHub token, different for each argument.
key_line() { printf 'export GITHUB_TOKEN=gh''p_Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p%s #%d' "$(( $1 % 10 ))" "$1"; }
# Waits until the clipboard offers the concealed marker, for at most $1 seconds.
# (xclip -o waits for ever when the owner it asked goes away meanwhile.)
wait_hushed() {
    local limit=$(( $(now_ns) + $1 * 1000000000 ))
    until timeout 2 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q '^org.nspasteboard.ConcealedType$'; do
        (( $(now_ns) < limit )) || return 1
    done
}

# The first copy waits for Mulvo's watch to start.
key_line 0 | xclip -selection clipboard -i
wait_hushed 30 || { echo "Mulvo did not hush a copy within 30 s" >&2; cat "$scratch/mulvo.log" >&2; exit 1; }

recorded=0
: >"$scratch/times"
for i in $(seq "$copies"); do
    line=$(key_line "$i")
    start=$(now_ns)
    printf '%s' "$line" | xclip -selection clipboard -i
    wait_hushed 5 || { echo "copy $i was not hushed within 5 s" >&2; exit 1; }
    echo $(( ($(now_ns) - start) / 1000 )) >>"$scratch/times"
    # A manager that read the line adds it within milliseconds; leave it time under load.
    sleep 0.5
    [ "$(copyq read 0)" = "$line" ] && recorded=$(( recorded + 1 ))
done

median=$(sort -n "$scratch/times" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }')
printf 'copyq %s, recorded before the rewrite: %d of %d copies\n' "$(copyq --version | head -n1 | awk '{ print $NF }')" \
    "$recorded" "$copies"
printf 'copy to rewrite (clipboard offers the concealed marker): median %.1f ms\n' "$(echo "$median / 1000" | bc -l)"
