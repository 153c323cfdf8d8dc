#!/usr/bin/env bash
# The paste guard's cost to a Ctrl+V: guard_probe times 300 presses from the
# XTest press to the key reaching its own focused window, with Mulvo running,
# on a desktop of its own (tests/session/run-desktop.sh):
#  (a) nothing hushed, the probe not careful: the baseline;
#  (b) a hushed secret, the probe not careful: every press goes through the
#      guard's grab, its decision and the replay;
#  (c) nothing hushed, the probe careful: no grab is held, so (a) again.
# Goals: (b) adds at most 1 ms to the median and 3 ms to the p90 of (a).
# Then, the probe careful and a secret hushed, prompt_probe times the prompt:
# from the press of Ctrl+V to the prompt mapped and painted, the first one and
# the median and p90 of 50 warm ones, Escape between.
# Goals: warm median at most 50 ms, the first at most 250 ms.
#   bench/guard_latency.sh [build dir] [presses]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-"$root/build"}" && pwd)
presses=${2:-300}
# shellcheck source=bench/desktop_session.sh
. "$root/bench/desktop_session.sh"
in_desktop_session "$0" "$build" "$presses"

mulvo="$build/stage/bin/mulvo"
probe="$build/bench/guard_probe"
prompts="$build/bench/prompt_probe"
# shellcheck source=bench/background.sh
. "$root/bench/background.sh"
require "$mulvo" "$probe" "$prompts"

# Mulvo with fresh folders and onboarding done; $1 is the careful list (JSON).
start_mulvo() {
    stop
    rm -rf "$scratch/user" && mkdir -p "$scratch/user/config/studio.orlimont.mulvo" "$scratch/user/data" "$scratch/user/run"
    chmod 0700 "$scratch/user/run"
    printf '{"welcomed": true, "carefulApps": %s}\n' "$1" \
        >"$scratch/user/config/studio.orlimont.mulvo/studio.orlimont.mulvo.json"
    XDG_CONFIG_HOME="$scratch/user/config" XDG_DATA_HOME="$scratch/user/data" XDG_RUNTIME_DIR="$scratch/user/run" \
        "$mulvo" --autostart >"$scratch/mulvo.log" 2>&1 &
    pid=$!
    # Running once it takes copies in: a plain line is recorded without a marker.
    sleep 2
}

# A fake key copied by xclip, until the clipboard offers the concealed marker.
hush() {
    local key="ghp_$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 36)"
    for _ in $(seq 100); do
        printf 'export GITHUB_TOKEN=%s\n' "$key" | xclip -selection clipboard -i
        sleep 0.2
        xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^org.nspasteboard.ConcealedType$' && return 0
    done
    echo "guard_latency: the secret was not hushed" >&2
    return 1
}

setxkbmap us
echo "guard_latency: $presses presses each, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start_mulvo '[]'
"$probe" "(a) nothing hushed, not careful" "$presses"
hush
"$probe" "(b) hushed, not careful" "$presses"
start_mulvo '["mulvo-guard-probe"]'
"$probe" "(c) nothing hushed, careful" "$presses"
hush
"$prompts" 50
