#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, checks the formatting, builds Mulvo with
# warnings as errors and runs every test: once in a normal build (then
# clang-tidy over it), once with AddressSanitizer and UndefinedBehaviorSanitizer;
# then the tests of the code with threads with ThreadSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The developer tools folder is the real user's; the sandbox below hides that home.
export MULVO_DEV_TOOLS="${MULVO_DEV_TOOLS:-${XDG_DATA_HOME:-$HOME/.local/share}/mulvo-dev-tools}"
"$root/scripts/setup.sh"

# Tests never see the real home folder, keyring, clipboard or display.
sandbox=$(mktemp -d /tmp/mulvo-test.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config" \
       XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CACHE_HOME="$sandbox/home/.cache" \
       XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

jobs=$(nproc)
step() { printf '== %s\n' "$*"; }

step "format"
(cd "$root" && git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)

step "normal build"
"$root/scripts/build.sh" "$root/build" -DMULVO_WERROR=ON
# Desktop tests race outside programs on a shared X server; on a loaded machine
# one may miss its moment, so a failed test gets one more run here (a real fault
# fails both, and the sanitizer pass below runs each test once).
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --repeat until-pass:2)

step "clang-tidy"
# The project's own sources; Qt's generated files live in the build tree.
own="^$root/(?!build)"
run-clang-tidy -quiet -j "$jobs" -p "$root/build" -header-filter "$own" "$own" >"$sandbox/tidy.log" 2>&1 ||
  { sed 's/\x1b\[[0-9;]*m//g' "$sandbox/tidy.log" | grep -E -A3 '(warning|error):' || tail -n 50 "$sandbox/tidy.log"; exit 1; }

step "AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-asan" -DMULVO_SANITIZE=ON -DMULVO_BENCH=OFF -DMULVO_WERROR=ON
# Every label: the shell tests run the history removal, restore and hook
# install in-process (the real shells are not built with the sanitizers, the
# mulvo-check their hooks call is), and only the session tests reach the key
# tap, the shortcut grab, the synthesised paste, the launch and the one
# running instance.
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs")

step "ThreadSanitizer: the code with threads"
# target:tests (a regular expression over the test names; empty takes them all).
# The scanner is shared between threads, the history writer has a thread of its
# own, the paste guard shares its snapshot with the key tap's thread, pictures
# are decoded on a worker, the Terminals page scans on a pool, the network seal
# probes every thread and the update driver is called from the updater's.
tsan_tests=(test_engine: test_store: "test_ui_menubar:^(PasteGuard|GuardPrompt|X11KeyTap)" test_ui_menubar_x11:
  "test_ui_kit:^Thumbnails" "test_ui_window:^ShellHistory" "test_platform:^SealTest\." "test_app:^UpdatesTest\.")
tsan_targets=("${tsan_tests[@]%%:*}")
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DMULVO_TSAN=ON -DMULVO_BENCH=OFF -DMULVO_WERROR=ON >/dev/null
cmake --build "$root/build-tsan" -j "$jobs" --target "${tsan_targets[@]}"
# A store test forks a second process whose history writer starts a thread.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0"
# Only the chosen tests of the targets built here: ctest numbers them in its
# JSON listing. A desktop or session test runs its program through a script,
# which is named first on its command line.
numbers=$(ctest --test-dir "$root/build-tsan" --show-only=json-v1 | python3 -c '
import json, os, re, sys
wanted = dict(arg.split(":", 1) for arg in sys.argv[1:])
def chosen(test):
    for word in test.get("command") or []:
        name = os.path.basename(word)
        if name in wanted:
            return re.search(wanted[name], test["name"]) is not None
    return False
tests = json.load(sys.stdin)["tests"]
print(",".join(str(n) for n, t in enumerate(tests, 1) if chosen(t)))
' "${tsan_tests[@]}")
[ -n "$numbers" ] || { echo "no ThreadSanitizer tests found" >&2; exit 1; }
(cd "$root/build-tsan" && ctest --output-on-failure -j "$jobs" -I "0,0,0,$numbers")

step "fuzzing"
# Fuzzing: every fuzz target builds with clang and runs about 30 s over a copy
# of its seeds (fuzz/corpus/); a build failure or a crash fails the run.
"$root/fuzz/run.sh" 30 "$root/build-fuzz"
