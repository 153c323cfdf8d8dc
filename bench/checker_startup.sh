#!/usr/bin/env bash
# Start-up cost of mulvo-check, which shell hooks run for every command typed,
# against a do-nothing C program (the floor), linked dynamically and, like the
# checker, statically. The two are run in pairs, one right
# after the other and in alternating order, so that a busy machine slows both
# alike; the ratio of the medians is the figure. Also reports CPU time, minor
# page faults and peak memory per run.   Goal: within 2.0x of the static floor.
# Given a second build (an older checker, say), its runs join each pair in turn,
# so both checkers are measured against the same floor in the same run.
# Each run is started as the hooks start the checker: the line in MULVO_LINE
# beside this shell's whole environment, no arguments, standard input from
# /dev/null. The floors get the same environment, so its size costs both alike.
#   bench/checker_startup.sh [build-dir] [pairs] [baseline-build-dir]   (default: build, 400)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
pairs=${2:-400}
checker="$build/stage/bin/mulvo-check"
[ -x "$checker" ] || { echo "no checker at $checker; build first" >&2; exit 1; }
baseline=${3:+"$3/stage/bin/mulvo-check"}
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "no checker at $baseline" >&2; exit 1; }
[ -z "${MULVO_RULES:-}" ] || { echo "unset MULVO_RULES: the staged rules.json is measured" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' > "$work/nothing.c"
cc -O2 -o "$work/nothing" "$work/nothing.c"
cc -O2 -static -o "$work/static" "$work/nothing.c"
# A process's peak memory starts at its parent's, and exec keeps it: the peak is
# read through a launcher far smaller than the checker, not from this script.
cat > "$work/peak.c" <<'C'
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status;
    struct rusage usage;
    if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 1;
    printf("%ld\n", usage.ru_maxrss);
    return 0;
}
C
cc -O2 -static -o "$work/peak" "$work/peak.c"

plain='git commit -m "Fix the parser for nested lists" --author "Ana Lima <ana@example.org>"'
secret='curl -H "Authorization: Bearer ghp_R8hZk2Lq9Vd4Xw7Nc3Tb6Ym1Pj5Sf0Ga2Eu8" https://api.example.org/user'

# The answers first: a benchmark of a checker that answers wrongly means nothing.
checkers=("$checker")
[ -z "$baseline" ] || checkers+=("$baseline")
for each in "${checkers[@]}"; do
  set +e
  MULVO_LINE=$plain "$each" </dev/null; plain_status=$?
  MULVO_LINE=$secret "$each" </dev/null; secret_status=$?
  set -e
  echo "answers of $each: plain $plain_status (want 1), secret $secret_status (want 0)"
  [ "$plain_status" = 1 ] && [ "$secret_status" = 0 ] || { echo "wrong answers" >&2; exit 1; }
done

python3 - "$work/nothing" "$work/static" "$checker" "$plain" "$secret" "$pairs" "$baseline" "$work/peak" <<'PY'
import os, statistics, subprocess, sys, time

nothing, static, checker, plain, secret, pairs, baseline, launcher = (
    sys.argv[1:6] + [int(sys.argv[6])] + sys.argv[7:9])
# A run is (argv, the line for MULVO_LINE); the floors take the line too.
commands = {"nothing": ([nothing], plain), "static": ([static], plain), "plain": ([checker], plain),
            "secret": ([checker], secret)}
if baseline:
    commands.update({"plain before": ([baseline], plain), "secret before": ([baseline], secret)})
null = os.open(os.devnull, os.O_RDWR)
shell_env = {k: v for k, v in os.environ.items() if k != "MULVO_LINE"}

def environment(line):
    return {**shell_env, "MULVO_LINE": line}

def run(command):
    argv, line = command
    env = environment(line)
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=[(os.POSIX_SPAWN_DUP2, null, 0),
                                                          (os.POSIX_SPAWN_DUP2, null, 1),
                                                          (os.POSIX_SPAWN_DUP2, null, 2)])
    _, _, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime, usage.ru_minflt

def peak_kib(command):
    argv, line = command
    return statistics.median(int(subprocess.run([launcher] + argv, env=environment(line), capture_output=True,
                                                check=True).stdout)
                             for _ in range(20))

def measure(names, n):
    # Rounds of the floor and each checker, turning which goes first; a warm-up first.
    for _ in range(20):
        for which in names: run(commands[which])
    samples = {which: [] for which in names}
    for i in range(n):
        k = i % len(names)
        for which in names[k:] + names[:k]:
            samples[which].append(run(commands[which]))
    return samples

print(f"{pairs} alternating rounds per line; medians; load average {os.getloadavg()[0]:.2f};"
      f" environment of {sum(len(k) + len(v) + 2 for k, v in shell_env.items())} bytes beside the line")
print(f"{'':14} {'wall':>9} {'floor':>9} {'ratio':>6} {'static':>9} {'ratio':>6} {'cpu':>9} {'cpu ratio':>9}"
      f" {'faults':>7} {'floor':>6} {'static':>6} {'peak MB':>8}")
med = lambda runs, k: statistics.median(r[k] for r in runs)
for line in ("plain", "secret"):
    names = [line] + ([line + " before"] if baseline else [])
    s = measure(["nothing", "static"] + names, pairs)
    for name in names:
        wall, floor, static_floor = med(s[name], 0), med(s["nothing"], 0), med(s["static"], 0)
        cpu, cpu_floor = med(s[name], 1), med(s["nothing"], 1)
        # Pairwise ratios keep a slow spell on the machine out of the figure.
        paired = statistics.median(a[0] / b[0] for a, b in zip(s[name], s["nothing"]))
        paired_static = statistics.median(a[0] / b[0] for a, b in zip(s[name], s["static"]))
        print(f"{name:14} {wall*1e3:7.3f}ms {floor*1e3:7.3f}ms {paired:5.2f}x {static_floor*1e3:7.3f}ms"
              f" {paired_static:5.2f}x {cpu*1e3:7.3f}ms"
              f" {cpu / cpu_floor if cpu_floor else float('nan'):8.2f}x {med(s[name], 2):7.0f}"
              f" {med(s['nothing'], 2):6.0f} {med(s['static'], 2):6.0f} {peak_kib(commands[name]) / 1024:8.2f}")
    if baseline:
        gain = statistics.median(b[0] / a[0] for a, b in zip(s[line], s[line + " before"]))
        print(f"{'':14} before/after, paired: {gain:.2f}x")
PY
