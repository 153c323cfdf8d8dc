#!/usr/bin/env bash
# Start-up cost of mulvo-check, which shell hooks run for every command typed,
# against a do-nothing C program (the floor). The two are run in pairs, one right
# after the other and in alternating order, so that a busy machine slows both
# alike; the ratio of the medians is the figure. Also reports CPU time, minor
# page faults and peak memory per run.   Goal: median within 2.0x of the floor.
#   bench/checker_startup.sh [build-dir] [pairs]     (default: build, 400)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
pairs=${2:-400}
checker="$build/stage/bin/mulvo-check"
[ -x "$checker" ] || { echo "no checker at $checker; build first" >&2; exit 1; }
[ -z "${MULVO_RULES:-}" ] || { echo "unset MULVO_RULES: the staged rules.json is measured" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' > "$work/nothing.c"
cc -O2 -o "$work/nothing" "$work/nothing.c"

plain='git commit -m "Fix the parser for nested lists" --author "Ana Lima <ana@example.org>"'
secret='curl -H "Authorization: Bearer ghp_R8hZk2Lq9Vd4Xw7Nc3Tb6Ym1Pj5Sf0Ga2Eu8" https://api.example.org/user'

# The answers first: a benchmark of a checker that answers wrongly means nothing.
set +e
"$checker" "$plain"; plain_status=$?
"$checker" "$secret"; secret_status=$?
set -e
echo "answers: plain $plain_status (want 1), secret $secret_status (want 0)"
[ "$plain_status" = 1 ] && [ "$secret_status" = 0 ] || { echo "wrong answers" >&2; exit 1; }

python3 - "$work/nothing" "$checker" "$plain" "$secret" "$pairs" <<'PY'
import os, statistics, sys, time

nothing, checker, plain, secret, pairs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
commands = {"nothing": [nothing], "plain": [checker, plain], "secret": [checker, secret]}
null = os.open(os.devnull, os.O_RDWR)

def run(argv):
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, {}, file_actions=[(os.POSIX_SPAWN_DUP2, null, 0),
                                                          (os.POSIX_SPAWN_DUP2, null, 1),
                                                          (os.POSIX_SPAWN_DUP2, null, 2)])
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_minflt, usage.ru_maxrss

def measure(name, n):
    # Pairs of (floor, checker) runs, alternating which goes first; a warm-up first.
    for _ in range(20):
        run(commands["nothing"]); run(commands[name])
    samples = {"nothing": [], name: []}
    for i in range(n):
        order = ("nothing", name) if i % 2 == 0 else (name, "nothing")
        for which in order:
            samples[which].append(run(commands[which]))
    return samples

print(f"{pairs} alternating pairs per line; medians")
print(f"{'':8} {'wall':>9} {'floor':>9} {'ratio':>6} {'cpu':>9} {'cpu ratio':>9} {'faults':>7} {'floor':>6} {'peak MB':>8}")
for name in ("plain", "secret"):
    s = measure(name, pairs)
    med = lambda runs, k: statistics.median(r[k] for r in runs)
    wall, floor = med(s[name], 0), med(s["nothing"], 0)
    cpu, cpu_floor = med(s[name], 1), med(s["nothing"], 1)
    # Pairwise ratios keep a slow spell on the machine out of the figure.
    paired = statistics.median(a[0] / b[0] for a, b in zip(s[name], s["nothing"]))
    print(f"{name:8} {wall*1e3:7.3f}ms {floor*1e3:7.3f}ms {paired:5.2f}x {cpu*1e3:7.3f}ms"
          f" {cpu / cpu_floor if cpu_floor else float('nan'):8.2f}x {med(s[name], 2):7.0f} {med(s['nothing'], 2):6.0f}"
          f" {med(s[name], 3) / 1024:8.2f}")
PY
