#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Mulvo and runs it.
# Until the desktop application lands this runs the checker on a sample command line.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
sample=${1:-'curl -H "Authorization: Bearer ghp_R8hZk2Lq9Vd4Xw7Nc3Tb6Ym1Pj5Sf0Ga2Eu8" https://api.example.org'}
set +e
"$root/build/stage/bin/mulvo-check" "$sample"
status=$?
set -e
case $status in
  0) echo "mulvo-check: this line holds a secret; a shell hook would keep it out of history" ;;
  1) echo "mulvo-check: no secret in this line" ;;
  *) echo "mulvo-check: no answer (status $status)" ;;
esac
