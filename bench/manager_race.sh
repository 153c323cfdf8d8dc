#!/usr/bin/env bash
# What the hint can and cannot do against a clipboard manager that reads every
# copy at once: CopyQ, set up to ignore copies carrying x-kde-passwordManagerHint,
# beside the real Mulvo (--autostart) on a desktop of its own
# (tests/session/run-desktop.sh).
#   bench/manager_race.sh [build dir] [copies]
# For each of <copies> copies of a fresh fake key by xclip it takes the time
# from the copy until the clipboard offers Mulvo's concealed marker (polling
# TARGETS with xclip; the baseline is xclip's own run time for the copy plus the
# look that saw it), then whether CopyQ recorded the outside copy: its newest
# item is the copied line. CopyQ ignores the hinted rewrite, so a recorded line
# was read before Mulvo rewrote it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
copies=${2:-50}
# shellcheck source=bench/desktop_session.sh
. "$root/bench/desktop_session.sh"
in_desktop_session "$0" "$build" "$copies"

mulvo="$build/stage/bin/mulvo"
[ -x "$mulvo" ] || { echo "missing $mulvo" >&2; exit 1; }
command -v copyq >/dev/null || { echo "copyq is not installed (scripts/setup.sh)" >&2; exit 1; }

scratch=$(mktemp -d)
pids=
. "$root/bench/clipboard_probe.sh"
trap 'for p in $pids; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$scratch"' EXIT

mkdir -p "$XDG_CONFIG_HOME/copyq" "$XDG_CONFIG_HOME/studio.orlimont.mulvo"
printf '%s\n' '[Commands]' '1\Name=Ignore copies hidden from managers' '1\Input=x-kde-passwordManagerHint' \
    '1\Ignore=true' 'size=1' >"$XDG_CONFIG_HOME/copyq/copyq-commands.ini"
echo '{"welcomed": true}' >"$XDG_CONFIG_HOME/studio.orlimont.mulvo/studio.orlimont.mulvo.json"

copyq >"$scratch/copyq.log" 2>&1 &
pids="$!"
# Its clipboard monitor starts after the server answers and takes no copy made
# before: copy new plain lines until it records one.
for i in $(seq 100); do
    printf 'a plain line #%d' "$i" | xclip -selection clipboard -i
    sleep 0.2
    [ "$(copyq count 2>/dev/null)" -gt 0 ] 2>/dev/null && break
done
[ "$(copyq count)" -gt 0 ] || { echo "copyq recorded no copy within 20 s" >&2; exit 1; }
"$mulvo" --autostart >"$scratch/mulvo.log" 2>&1 &
pids="$! $pids"

# Mulvo's watch takes no copy made before it starts: copy until one is hushed.
for i in $(seq 30); do
    key_line 0 | xclip -selection clipboard -i
    wait_hushed 1 && break
done
wait_hushed 0 || { echo "Mulvo hushed no copy within 30 s" >&2; cat "$scratch/mulvo.log" >&2; exit 1; }

recorded=0
: >"$scratch/times"
: >"$scratch/baseline"
for i in $(seq "$copies"); do
    line="$(key_line "$i") #$i"
    stamp start
    printf '%s' "$line" | xclip -selection clipboard -i
    stamp copied
    wait_hushed 5 || { echo "copy $i was not hushed within 5 s" >&2; exit 1; }
    echo $(( (hushed_ns - start) / 1000 )) >>"$scratch/times"
    echo $(( (copied - start + probe_ns) / 1000 )) >>"$scratch/baseline"
    # A manager that read the line adds it within milliseconds; leave it time under load.
    sleep 0.5
    [ "$(copyq read 0)" = "$line" ] && recorded=$(( recorded + 1 ))
done

printf 'copyq %s, recorded before the rewrite: %d of %d copies\n' "$(copyq --version | head -n1 | awk '{ print $NF }')" \
    "$recorded" "$copies"
printf 'copy to rewrite (clipboard offers the concealed marker): median %s ms\n' "$(ms "$(median_of "$scratch/times")")"
printf 'baseline (xclip copy + one look): median %s ms\n' "$(ms "$(median_of "$scratch/baseline")")"
