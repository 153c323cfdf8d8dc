#!/usr/bin/env python3
"""What the bash hook costs at the prompt, beside no hook and an earlier hook.

Three bash shells run side by side, each on a pty of its own with a private
runtime folder in memory: one without the hook, one with this build's hook and
one with the hook of an earlier commit (--old, default 84faeeb). They take turns
command by command, so that a busy machine slows all alike.

- A loop of 100,000 turns typed at the prompt, from Enter to the next prompt,
  in the default set-up and after `set +o history`. Goal: within 2x the loop
  without the hook, in both.
- A short command (`echo a'b'c`, too short for the checker): the time from
  Enter to the prompt, and bash's own CPU time (schedstat) per command. Goal:
  this hook adds under 1 ms and no more than the earlier hook.
- A bash start, from the start to the first prompt, with 300 entries named
  like the earlier hook's scratch folders planted in the runtime folder. Goal:
  under 0.5 s.

    bench/bash_hook.py [--build DIR] [--count N] [--old REV]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hook_latency  # noqa: E402  (the pty terminal and its prompt)

ROOT = hook_latency.ROOT
PROMPT = hook_latency.PROMPT
LOOP = "for ((i = 0; i < 100000; i++)); do x=$i; done; echo loop'-'done"
SHORT = "echo a'b'c"


def sq(text):
    return "'" + text.replace("'", "'\\''") + "'"


def scripts(build, old):
    """This build's hook script and the earlier commit's, for the staged checker."""
    checker = os.path.join(build, "stage/bin/mulvo-check")
    new = subprocess.run([os.path.join(build, "bench/hook_script"), "bash", checker], check=True,
                         capture_output=True, text=True).stdout
    earlier = subprocess.run(["git", "-C", ROOT, "show", old + ":shellguard/hooks/mulvo.bash"], check=True,
                             capture_output=True, text=True).stdout
    earlier = earlier.replace("@MULVO_CHECK@", sq(checker)).replace("@MULVO_MIN_LENGTH@", "12")
    return {"none": None, "hook": new, "old": earlier}


def start(script, work, runs, plant=0):
    """A bash on a terminal of its own, with the script (or none) loaded; the
    terminal and the seconds from its start to the first prompt."""
    home = tempfile.mkdtemp(dir=work)
    runtime = tempfile.mkdtemp(dir=runs)
    for k in range(plant):
        os.mkdir(os.path.join(runtime, ".mulvo-bash.%d.planted%03d" % (4000000 + k, k)))
    loader = ""
    if script is not None:
        with open(os.path.join(home, "hook.bash"), "w") as out:
            out.write(script)
        loader = ". ~/hook.bash"
    with open(os.path.join(home, ".bashrc"), "w") as out:
        out.write("HISTFILE=~/.bash_history\nPS1='READY> '\n%s\n" % loader)
    with open(os.path.join(home, ".bash_history"), "w") as out:
        out.write("".join("echo earlier command %d\n" % k for k in range(200)))
    began = time.perf_counter()
    terminal = hook_latency.Terminal("/bin/bash", home, runtime)
    terminal.wait_for(PROMPT)
    took = time.perf_counter() - began
    terminal.settle(0.2)
    return terminal, took


def cpu(terminal):
    """Seconds that the terminal's bash has run on a CPU."""
    with open("/proc/%d/schedstat" % terminal.pid) as stat:
        return int(stat.read().split()[0]) / 1e9


def ms(seconds):
    return seconds * 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--count", type=int, default=200, help="short commands per shell")
    parser.add_argument("--loops", type=int, default=3, help="loops per shell and set-up")
    parser.add_argument("--old", default="84faeeb")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    for tool in ("stage/bin/mulvo-check", "bench/hook_script"):
        if not os.access(os.path.join(args.build, tool), os.X_OK):
            sys.exit("no %s: build the mulvo-check and hook_script targets first" % tool)
    texts = scripts(args.build, args.old)
    names = list(texts)
    work = tempfile.mkdtemp(prefix="mulvo-bash-hook-")
    runs = tempfile.mkdtemp(prefix="mulvo-bash-hook-", dir="/dev/shm") if os.path.isdir("/dev/shm") else work
    failed = False
    shells = {}
    try:
        for name in names:
            shells[name] = start(texts[name], work, runs)[0]

        # Short commands, in turns.
        wall = {name: [] for name in names}
        ran = {name: 0.0 for name in names}
        for turn in range(args.count):
            order = names[turn % len(names):] + names[:turn % len(names)]
            for name in order:
                before = cpu(shells[name])
                wall[name].append(shells[name].run(SHORT, b"abc"))
                ran[name] += cpu(shells[name]) - before
        print("short command (%d each): median Enter to prompt, bash CPU per command" % args.count)
        for name in names:
            print("  %-5s %7.3f ms %7.3f ms" % (name, ms(statistics.median(wall[name])), ms(ran[name] / args.count)))
        added = {name: ran[name] / args.count - ran["none"] / args.count for name in ("hook", "old")}
        added_wall = {name: statistics.median(wall[name]) - statistics.median(wall["none"]) for name in ("hook", "old")}
        ok = added["hook"] < 0.001 and added_wall["hook"] < 0.001 and added["hook"] <= added["old"]
        failed |= not ok
        print("  added: hook %+.3f ms CPU %+.3f ms wall, old %+.3f ms CPU %+.3f ms wall; goal < 1 ms and <= old: %s" % (
            ms(added["hook"]), ms(added_wall["hook"]), ms(added["old"]), ms(added_wall["old"]),
            "ok" if ok else "MISSED"))

        # The loop, in the default set-up and with history off.
        for setup in ("default", "set +o history"):
            if setup != "default":
                for name in names:
                    shells[name].run("set +o history; echo off'-'now", b"off-now")
            loops = {name: [] for name in names}
            for turn in range(args.loops):
                for name in names[turn % len(names):] + names[:turn % len(names)]:
                    loops[name].append(shells[name].run(LOOP, b"loop-done"))
            base = statistics.median(loops["none"])
            print("loop of 100,000 turns, %s:" % setup)
            for name in names:
                took = statistics.median(loops[name])
                goal = ""
                if name == "hook":
                    ok = took <= 2 * base
                    failed |= not ok
                    goal = " goal <= 2x: %s" % ("ok" if ok else "MISSED")
                print("  %-5s %8.3f s %6.2fx%s" % (name, took, took / base, goal))
    finally:
        for terminal in shells.values():
            terminal.close()

    # Starts beside 300 planted entries.
    starts = {name: [] for name in names}
    for turn in range(5):
        # The earlier hook removes each entry, one rm at a time: once is enough.
        for name in names if turn == 0 else ["none", "hook"]:
            terminal, took = start(texts[name], work, runs, plant=300)
            terminal.close()
            starts[name].append(took)
    print("start with 300 planted entries (median of 5; old: once):")
    for name in names:
        took = statistics.median(starts[name])
        goal = ""
        if name == "hook":
            ok = took < 0.5
            failed |= not ok
            goal = " goal < 0.5 s: %s" % ("ok" if ok else "MISSED")
        print("  %-5s %8.3f s%s" % (name, took, goal))
    shutil.rmtree(work, ignore_errors=True)
    shutil.rmtree(runs, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
