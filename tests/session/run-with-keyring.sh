#!/bin/sh
# Runs a test program against a Secret Service of its own: a private session
# bus and a fresh, unlocked gnome-keyring in a temporary home, never the user's.
# Usage: run-with-keyring.sh <program> [arguments...]
set -eu
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/mulvo-keyring.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT INT TERM
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/run"
chmod 0700 "$sandbox/run"
export HOME="$sandbox/home" XDG_DATA_HOME="$sandbox/data" XDG_RUNTIME_DIR="$sandbox/run" \
       XDG_CONFIG_HOME="$sandbox/home/.config" XDG_CACHE_HOME="$sandbox/home/.cache"
"$(dirname "$0")/run-on-bus.sh" --keyring -- "$@"
