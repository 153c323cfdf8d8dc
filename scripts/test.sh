#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Mulvo and runs every test: once in a
# normal build, once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/build.sh" "$root/build-asan" -DMULVO_SANITIZE=ON -DMULVO_BENCH=OFF
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs")

# Fuzzing: every fuzz target builds with clang and runs about 30 s over a copy
# of its seeds (fuzz/corpus/); a build failure or a crash fails the run.
"$root/fuzz/run.sh" 30 "$root/build-fuzz"
