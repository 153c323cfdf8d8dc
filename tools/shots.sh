#!/bin/sh
# Screenshots of Mulvo's surfaces in the day and the night palette:
#   tools/shots.sh OUT [what...]
# what: today history leaks shell settings welcome credits picker card menu (default: all).
# Each picture is one run of the program in demo mode on a desktop of its own
# (tests/session/run-desktop.sh: private X server, temporary home), which
# writes OUT/<what>-<day|night>.png and quits; the PNG's "Title" text names the
# window pictured. A surface that is not built yet has no window: its run ends
# without a picture. Every run ends by itself, so MULVO_SHOTS_LIMIT (seconds,
# default 600) only bounds a run that hangs; a sanitizer build on a loaded
# machine can take minutes.
# MULVO_PROGRAM names the program (default: the build's staged bin/mulvo).
# The other hooks pass through from the environment (MULVO_SIZE=1280x800,
# MULVO_SHOT_DELAY, MULVO_WELCOME_STEP).
# MULVO_SHOTS_SCREEN (say 1600x1000) and MULVO_SHOTS_SCALE (say 2) give the
# desktop's screen size in pixels and Qt's scale, to see the surfaces on a
# small or dense screen.
# Exits 1 when a picture is missing, after the messages of the run that did
# not make it; 2 for a name that is no surface.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: tools/shots.sh OUT [what...]" >&2; exit 2; }
out=$1
shift
surfaces="today history leaks shell settings welcome credits picker card menu"
[ $# -ge 1 ] || set -- $surfaces
for what in "$@"; do
  case " $surfaces " in
    *" $what "*) ;;
    *) echo "shots: no surface named \"$what\" (one of: $surfaces)" >&2; exit 2 ;;
  esac
done
program=${MULVO_PROGRAM:-$root/build/stage/bin/mulvo}
limit=${MULVO_SHOTS_LIMIT:-600}
[ -x "$program" ] || { echo "shots: no program at $program (build first)" >&2; exit 2; }
desktop=""
[ -n "${MULVO_SHOTS_SCREEN:-}" ] && desktop="--screen $MULVO_SHOTS_SCREEN"
[ -n "${MULVO_SHOTS_SCALE:-}" ] && desktop="$desktop --scale $MULVO_SHOTS_SCALE"
mkdir -p "$out"
out=$(cd "$out" && pwd)
messages=$(mktemp "${TMPDIR:-/tmp}/mulvo-shots.XXXXXX")
trap 'rm -f "$messages"' EXIT

missing=0
for what in "$@"; do
  for palette in day night; do
    file="$out/$what-$palette.png"
    rm -f "$file"
    status=0
    # The program quits on TERM the normal way; KILL follows if it does not.
    MULVO_DEMO=1 MULVO_SHOW=$what MULVO_THEME=$palette MULVO_SHOT_FILE=$file MULVO_SHOT_QUIT=1 \
      "$root/tests/session/run-desktop.sh" $desktop timeout -k 5 "$limit" "$program" >"$messages" 2>&1 || status=$?
    if [ -s "$file" ]; then
      echo "$file"
      continue
    fi
    missing=1
    # timeout's status: the program ran its whole limit.
    if [ "$status" = 124 ]; then
      echo "shots: no picture of $what ($palette) within ${limit}s" >&2
    else
      echo "shots: no picture of $what ($palette): the run ended with status $status" >&2
    fi
    tail -n 20 "$messages" | sed 's/^/  /' >&2
  done
done
exit $missing
