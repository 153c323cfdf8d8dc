#!/usr/bin/env python3
"""Time from Enter to the next prompt in real shells, with and without the hook.

Each shell runs twice on a terminal of its own (a pty), once with the hook script
loaded and once without; the two take turns command by command, so that a busy
machine slows both alike. Commands of 12 or more characters (which the hook
hands to mulvo-check) and shorter ones (which it does not) are timed apart, from
the Enter key to the next prompt after the command's own output. In the same run
the checker alone is started by this driver, handed a line in its environment as
the hooks hand it.

Goals, in every shell: a long command gains at most the checker's own median
plus 5 ms; a short one at most 1 ms (no fork at the prompt). The shells get a
private runtime folder (XDG_RUNTIME_DIR) in memory (/dev/shm), as a desktop
session's is.

Nushell is --nu, else the one the build's tests use (MULVO_NU in its CMake
cache), else the one on PATH.

    bench/hook_latency.py [--build DIR] [--count N] [--shells zsh,bash,...] [--nu PATH]
"""
import argparse
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Nushell colours the two halves of its prompt.
PROMPT = re.compile(rb"READY(?:\x1b\[[0-9;]*m)*> ")
LONG = "printf 'x%sy\\n' 00042"  # its output differs from its text
NU_PROMPT = ('$env.config.show_banner = false\n$env.PROMPT_COMMAND = {|| "READY" }\n'
             '$env.PROMPT_COMMAND_RIGHT = {|| "" }\n$env.PROMPT_INDICATOR = {|| "> " }\n'
             '$env.config.history.file_format = "plaintext"\n')

# name: program, startup file, its text (HOOK: the line that loads the hook),
# the short command and its output, the long command and its output.
SHELLS = {
    "zsh": ("/usr/bin/zsh", ".zshrc", "HISTFILE=~/.zsh_history\nSAVEHIST=1000\nHISTSIZE=1000\nPS1='READY> '\nHOOK\n",
            "echo a'b'c", b"abc", LONG, b"x00042y"),
    "bash": ("/bin/bash", ".bashrc", "HISTFILE=~/.bash_history\nPS1='READY> '\nHOOK\n",
             "echo a'b'c", b"abc", LONG, b"x00042y"),
    "fish": ("/usr/bin/fish", ".config/fish/config.fish",
             "set -g fish_greeting ''\nfunction fish_prompt; echo -n 'READY> '; end\nHOOK\n",
             "echo a'b'c", b"abc", LONG, b"x00042y"),
    "xonsh": ("/usr/bin/xonsh", ".xonshrc", "$PROMPT = 'READY> '\nHOOK\n",
              "print(6*7)", b"42", LONG, b"x00042y"),
    "nushell": ("nu", ".config/nushell/config.nu", NU_PROMPT + "HOOK\n",
                "6 * 7", b"42", "^" + LONG, b"x00042y"),
}
LOADERS = {"zsh": "source {}", "bash": ". {}", "fish": "source {}", "xonsh": "source {}", "nushell": "source {}"}
EXTENSIONS = {"zsh": "zsh", "bash": "bash", "fish": "fish", "xonsh": "xsh", "nushell": "nu"}


class Terminal:
    """A shell on a pty of its own, with a bare environment."""

    def __init__(self, program, home, runtime):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            env = {"HOME": home, "TERM": "xterm-256color", "PATH": "/usr/bin:/bin", "LANG": "C.UTF-8",
                   "XDG_RUNTIME_DIR": runtime}
            os.chdir(home)
            os.execve(program, [program, "-i"], env)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 160, 0, 0))
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return False
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return False
        # Nushell asks where the cursor is and waits for the answer.
        if b"\x1b[6n" in data:
            os.write(self.fd, b"\x1b[1;1R" * data.count(b"\x1b[6n"))
        self.seen += data
        return True

    def wait_for(self, pattern, start=0, deadline=20.0):
        end = time.monotonic() + deadline
        while True:
            match = pattern.search(self.seen, start)
            if match:
                return match
            if time.monotonic() > end:
                raise RuntimeError("no %r in %r" % (pattern.pattern, self.seen[-400:]))
            self.read(0.05)

    def settle(self, quiet=0.03):
        while self.read(quiet):
            pass

    def run(self, command, output):
        """Types the command, then times Enter to the prompt after its output."""
        os.write(self.fd, command.encode())
        self.settle()
        start = len(self.seen)
        pattern = re.compile(re.escape(output) + rb".*?" + PROMPT.pattern, re.S)
        began = time.perf_counter()
        os.write(self.fd, b"\r")
        self.wait_for(pattern, start)
        took = time.perf_counter() - began
        self.settle()
        return took

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def checker_alone(checker, count):
    """Runs of the checker handed a line in its environment, as a hook starts it."""
    times = []
    line = "printf 'x%sy\\n' 00042"
    null_in = os.open(os.devnull, os.O_RDONLY)
    null_out = os.open(os.devnull, os.O_WRONLY)
    for _ in range(count):
        began = time.perf_counter()
        pid = os.posix_spawn(checker, [checker], {"MULVO_LINE": line}, file_actions=[
            (os.POSIX_SPAWN_DUP2, null_in, 0), (os.POSIX_SPAWN_DUP2, null_out, 1),
            (os.POSIX_SPAWN_DUP2, null_out, 2)])
        _, status = os.waitpid(pid, 0)
        times.append(time.perf_counter() - began)
        if os.waitstatus_to_exitcode(status) != 1:
            raise RuntimeError("the checker found a secret in a plain line")
    os.close(null_in)
    os.close(null_out)
    return times


def ms(seconds):
    return seconds * 1000.0


def summary(times):
    ordered = sorted(times)
    return statistics.median(ordered), ordered[int(0.9 * (len(ordered) - 1))]


def nushell(build):
    """The build's Nushell, else the one on PATH."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as cache:
            for line in cache:
                if line.startswith("MULVO_NU:"):
                    return line.split("=", 1)[1].strip()
    except OSError:
        pass
    return shutil.which("nu") or "nu"


def start_shell(name, hooked, work, runs, hook_script, checker):
    program, rc, text, *_ = SHELLS[name]
    home = tempfile.mkdtemp(dir=work)
    runtime = tempfile.mkdtemp(dir=runs)
    loader = ""
    if hooked:
        script = os.path.join(home, "hook." + EXTENSIONS[name])
        with open(script, "wb") as out:
            out.write(subprocess.run([hook_script, name, checker], check=True, capture_output=True).stdout)
        loader = LOADERS[name].format(script)
    path = os.path.join(home, rc)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write(text.replace("HOOK", loader))
    if name == "fish":
        os.makedirs(os.path.join(home, ".local/share/fish/generated_completions"), exist_ok=True)
    if name == "nushell":
        open(os.path.join(home, ".config/nushell/env.nu"), "w").close()
    terminal = Terminal(program, home, runtime)
    terminal.wait_for(PROMPT)
    terminal.settle(0.2)
    return terminal


def bench_shell(name, count, work, runs, hook_script, checker):
    _, _, _, short, short_out, long, long_out = SHELLS[name]
    plain = start_shell(name, False, work, runs, hook_script, checker)
    hooked = start_shell(name, True, work, runs, hook_script, checker)
    times = {key: [] for key in ("long", "short", "long+hook", "short+hook")}
    try:
        for turn in range(count):
            pair = [(plain, ""), (hooked, "+hook")]
            if turn % 2:
                pair.reverse()
            for terminal, suffix in pair:
                times["long" + suffix].append(terminal.run(long, long_out))
                times["short" + suffix].append(terminal.run(short, short_out))
    finally:
        plain.close()
        hooked.close()
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--count", type=int, default=200)
    parser.add_argument("--shells", default="zsh,bash,fish,xonsh,nushell")
    parser.add_argument("--nu")
    args = parser.parse_args()
    SHELLS["nushell"] = (args.nu or nushell(args.build),) + SHELLS["nushell"][1:]
    args.build = os.path.abspath(args.build)
    checker = os.path.join(args.build, "stage/bin/mulvo-check")
    hook_script = os.path.join(args.build, "bench/hook_script")
    for tool in (checker, hook_script):
        if not os.access(tool, os.X_OK):
            sys.exit("no %s: build the mulvo-check and hook_script targets first" % tool)

    work = tempfile.mkdtemp(prefix="mulvo-hook-latency-")
    runs = tempfile.mkdtemp(prefix="mulvo-hook-latency-", dir="/dev/shm") if os.path.isdir("/dev/shm") else work
    failed = False
    try:
        alone = checker_alone(checker, args.count)
        check_median, check_p90 = summary(alone)
        print("checker alone: median %.2f ms, p90 %.2f ms (%d runs)" % (ms(check_median), ms(check_p90), args.count))
        print("%-8s %-6s %17s %17s %9s %8s %s" % ("shell", "kind", "without med/p90", "with med/p90",
                                                  "gain", "ratio", "goal"))
        for name in args.shells.split(","):
            if not os.access(SHELLS[name][0], os.X_OK):
                print("%-8s not installed" % name)
                continue
            times = bench_shell(name, args.count, work, runs, hook_script, checker)
            for kind in ("long", "short"):
                without, without_p90 = summary(times[kind])
                with_hook, with_p90 = summary(times[kind + "+hook"])
                gain = with_hook - without
                if kind == "long":
                    limit = check_median + 0.005
                    goal = "<= checker + 5 ms = %.2f ms" % ms(limit)
                else:
                    limit, goal = 0.001, "<= 1 ms"
                ok = gain <= limit
                failed |= not ok
                print("%-8s %-6s %7.2f / %7.2f %7.2f / %7.2f %6.2f ms %7.2fx %s %s" % (
                    name, kind, ms(without), ms(without_p90), ms(with_hook), ms(with_p90), ms(gain),
                    with_hook / without, goal, "ok" if ok else "MISSED"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(runs, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
