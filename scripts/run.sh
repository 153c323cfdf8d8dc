#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Mulvo and starts it in the
# foreground on the current X display: scripts/run.sh [arguments]
# (--autostart starts it as a login item, hidden in the tray; --no-seal leaves
# the network seal off). Ctrl+C quits it the normal way: the history is saved.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/stage/bin/mulvo" "$@"
