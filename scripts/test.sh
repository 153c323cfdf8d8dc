#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, checks the formatting, builds Mulvo with
# warnings as errors and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/test.sh [--all]
# --all (what CI runs before a change lands) adds clang-tidy over the product's
# sources, the threaded parts under ThreadSanitizer and a while of fuzzing.
# Steps that do not need each other run side by side, each with a log of its
# own; any step's failure fails the run and prints its log. Each step's wall
# time is printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
start=$SECONDS
all=false
case ${1:-} in
  --all) all=true ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--all]" >&2; exit 2 ;;
esac
# The developer tools folder is the real user's; the sandbox below hides that home.
export MULVO_DEV_TOOLS="${MULVO_DEV_TOOLS:-${XDG_DATA_HOME:-$HOME/.local/share}/mulvo-dev-tools}"
"$root/scripts/setup.sh"
setup_seconds=$((SECONDS - start))

# The compiler cache and clang-tidy's results belong to the real user: found
# before the sandbox below hides the home folder.
export CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir)}
tidy_cache=${MULVO_TIDY_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mulvo-tidy}

# Tests never see the real home folder, keyring, clipboard or display.
sandbox=$(mktemp -d /tmp/mulvo-test.XXXXXX)
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config" \
       XDG_DATA_HOME="$sandbox/home/.local/share" XDG_CACHE_HOME="$sandbox/home/.cache" \
       XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
logs="$sandbox/logs"
mkdir -p "$logs"

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A store test forks a second process whose history writer starts a thread.
# Qt's own calls are left out of ThreadSanitizer's view (see the file).
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 die_after_fork=0 suppressions=$root/scripts/tsan-suppressions.txt"

# Steps: `step NAME command...` runs in the foreground; `begin NAME command...`
# in the background with its output in a log, and `finish NAME...` waits for it
# and prints the log. `timed NAME command...` keeps a part's time.
times="$logs/times"
report() {
  printf '== step times (wall)\n'
  printf 'setup %d min %d s\n' $((setup_seconds / 60)) $((setup_seconds % 60))
  cat "$times" 2>/dev/null || true
  printf 'load average at the end: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
  rm -rf "$sandbox"
}
trap report EXIT
timed() {
  local name=$1 began=$SECONDS status=0
  shift
  "$@" || status=$?
  local took=$((SECONDS - began))
  printf '%s %d min %d s%s\n' "$name" $((took / 60)) $((took % 60)) "$([ $status -eq 0 ] || echo ' (failed)')" >>"$times"
  return $status
}
step() {
  printf '== %s\n' "$1"
  timed "$@"
}
declare -A pids
failed=()
# The lines ctest printed for each failed test, from its verdict to the next test.
first_failures() {
  sed 's/\x1b\[[0-9;]*m//g' "$1" |
    awk '/\*\*\*(Failed|Timeout|Exception)/ { show = 1 }
         show && /^ *Start [0-9]+:|^ *[0-9]+\/[0-9]+ Test +#|tests passed, / && !/\*\*\*/ { show = 0 }
         show'
}
begin() {
  local name=$1
  printf '== %s (beside the rest; its log follows when it ends)\n' "$name"
  (timed "$@") >"$logs/$name.log" 2>&1 &
  pids[$name]=$!
}
finish() {
  local name status
  for name in "$@"; do
    status=0
    wait "${pids[$name]}" || status=$?
    if [ $status -eq 0 ]; then
      printf '== %s: passed; the end of its log:\n' "$name"
      tail -n 40 "$logs/$name.log"
      # A test that passed only on its rerun still failed once: what it said then.
      if grep -q '^passed only on a rerun' "$logs/$name.log"; then
        printf '== %s: the first run of the tests that passed only on a rerun:\n' "$name"
        first_failures "$logs/$name.log"
      fi
    else
      printf '== %s: FAILED; its log:\n' "$name"
      sed 's/\x1b\[[0-9;]*m//g' "$logs/$name.log"
      failed+=("$name")
    fi
  done
}
# Builds are niced so that the tests running beside them keep their pace.
build() { nice -n 10 "$root/scripts/build.sh" "$@"; }

# Runs a build tree's tests once: a failed test with the `race` label (one that
# races programs outside the project) runs once more, and is named when it
# passes then; any other failure, and a skip not allowed here, fails.
#   tests NAME BUILD_DIR [--allow-skip TEST]... [-- ctest filter args...]
tests() {
  local name=$1 dir=$2 allowed=() status=0
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do allowed+=("$1" "$2"); shift 2; done
  if [ $# -gt 0 ]; then shift; fi
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$logs/$name.xml" "$@" || true
  python3 "$root/scripts/ctest_report.py" first "$dir" "$logs/$name.xml" "$logs/$name.rerun" "${allowed[@]}" ||
    status=1
  if [ -s "$logs/$name.rerun" ]; then
    ctest --test-dir "$dir" --output-on-failure --output-junit "$logs/$name-rerun.xml" -R "$(cat "$logs/$name.rerun")" ||
      true
    python3 "$root/scripts/ctest_report.py" rerun "$logs/$name-rerun.xml" || status=1
  fi
  return $status
}

# Skips allowed in the normal pass: polkit lets only root through without
# asking, so that case skips for any other user.
normal_skips=()
[ "$(id -u)" -eq 0 ] || normal_skips+=(--allow-skip platform_polkit)

# Only the chosen tests of the given targets: ctest numbers them in its JSON
# listing. Each argument is target:regex over the test names (empty takes them
# all); a desktop or session test runs its program through a script, which is
# named first on its command line.
tests_of() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --show-only=json-v1 | python3 -c '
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
' "$@"
}

format() { cd "$root" && git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; }

tidy() { nice -n 10 python3 "$root/scripts/tidy.py" "$root/build" --jobs "$jobs" --cache "$tidy_cache"; }

asan_build() { build "$root/build-asan" -DMULVO_SANITIZE=ON -DMULVO_BENCH=OFF -DMULVO_WERROR=ON; }
# Every label: the shell tests run the history removal, restore and hook
# install in-process (the real shells are not built with the sanitizers, the
# mulvo-check their hooks call is), and only the session tests reach the key
# tap, the shortcut grab, the synthesised paste, the launch and the one
# running instance.
asan_tests() { tests asan "$root/build-asan"; }

# The scanner is shared between threads, the history writer has a thread of its
# own and the network seal probes every thread. Threads that hand over through
# Qt's queues and pool, whose locks the sanitizer cannot see, mark their
# hand-offs themselves (platform/qt/HandOff.h): the hand-off itself, the seal's
# door knock, the picture decoder, the Terminals page's scan and removal, and
# the paste guard's key tap on a desktop of its own. The update driver has no
# thread: the framework calls it on the main thread only.
tsan_chosen=(test_engine: test_store: "test_platform:^SealTest\." "test_platform_qt:^(RunOffMainThreadTest|KnockTest)\."
  "test_ui_kit:^ThumbnailsTest\." "test_ui_window:^ShellHistoryTest\." test_ui_menubar_x11:)
tsan_targets=("${tsan_chosen[@]%%:*}")
tsan_build() {
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DMULVO_TSAN=ON -DMULVO_BENCH=OFF -DMULVO_WERROR=ON >/dev/null &&
    nice -n 10 cmake --build "$root/build-tsan" -j "$jobs" --target "${tsan_targets[@]}"
}
tsan_tests() {
  local numbers
  numbers=$(tests_of "$root/build-tsan" "${tsan_chosen[@]}")
  [ -n "$numbers" ] || { echo "no ThreadSanitizer tests found" >&2; return 1; }
  tests tsan "$root/build-tsan" -- -I "0,0,0,$numbers"
}

# Every fuzz target builds with clang and runs a while over a copy of its seeds
# (fuzz/corpus/); a build failure or a crash fails the run.
fuzz() { nice -n 10 "$root/fuzz/run.sh" 30 "$root/build-fuzz"; }

# The sanitizer and fuzz trees, built one after another (side by side they would
# fight for the cores), each tree's tests beside the next build.
sanitizers() {
  local status=0
  timed "ASan+UBSan build" asan_build || return 1
  begin "ASan+UBSan tests" asan_tests
  if $all; then
    timed "TSan build" tsan_build && timed "TSan tests" tsan_tests || status=1
    timed fuzzing fuzz || status=1
  fi
  finish "ASan+UBSan tests"
  [ ${#failed[@]} -eq 0 ] && return $status
}

step format format || exit 1
step "normal build" build "$root/build" -DMULVO_WERROR=ON || exit 1
# Beside the normal tests: the other trees one after another (their builds
# would fight for the cores), and with --all clang-tidy over the normal build's
# commands.
beside=(sanitizers)
if $all; then
  begin clang-tidy tidy
  beside+=(clang-tidy)
fi
begin sanitizers sanitizers
step "normal tests" tests normal "$root/build" "${normal_skips[@]}" || failed+=("normal tests")
finish "${beside[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
