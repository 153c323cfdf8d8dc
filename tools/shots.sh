#!/bin/sh
# Screenshots of Mulvo's surfaces in the day and the night palette:
#   tools/shots.sh OUT [what...]
# what: today history leaks shell settings welcome credits picker card menu (default: all).
# Each picture is one run of the program in demo mode on a desktop of its own
# (tests/session/run-desktop.sh: private X server, temporary home), which
# writes OUT/<what>-<day|night>.png and quits. A surface that is not built yet
# has no window and never quits, so each run ends after MULVO_SHOTS_LIMIT
# seconds (default 25). MULVO_PROGRAM names the program (default: the build's
# staged bin/mulvo). The other hooks pass through from the environment
# (MULVO_SIZE=1280x800, MULVO_SHOT_DELAY, MULVO_WELCOME_STEP).
# MULVO_SHOTS_SCREEN (say 1600x1000) and MULVO_SHOTS_SCALE (say 2) give the
# desktop's screen size in pixels and Qt's scale, to see the surfaces on a
# small or dense screen.
# Exits 1 when a picture is missing.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: tools/shots.sh OUT [what...]" >&2; exit 2; }
out=$1
shift
[ $# -ge 1 ] || set -- today history leaks shell settings welcome credits picker card menu
program=${MULVO_PROGRAM:-$root/build/stage/bin/mulvo}
limit=${MULVO_SHOTS_LIMIT:-25}
[ -x "$program" ] || { echo "shots: no program at $program (build first)" >&2; exit 2; }
desktop=""
[ -n "${MULVO_SHOTS_SCREEN:-}" ] && desktop="--screen $MULVO_SHOTS_SCREEN"
[ -n "${MULVO_SHOTS_SCALE:-}" ] && desktop="$desktop --scale $MULVO_SHOTS_SCALE"
mkdir -p "$out"
out=$(cd "$out" && pwd)

missing=0
for what in "$@"; do
  for palette in day night; do
    file="$out/$what-$palette.png"
    rm -f "$file"
    # The program quits on TERM the normal way; KILL follows if it does not.
    MULVO_DEMO=1 MULVO_SHOW=$what MULVO_THEME=$palette MULVO_SHOT_FILE=$file MULVO_SHOT_QUIT=1 \
      "$root/tests/session/run-desktop.sh" $desktop timeout -k 5 "$limit" "$program" >/dev/null 2>&1 || true
    if [ -s "$file" ]; then
      echo "$file"
    else
      echo "shots: no picture of $what ($palette) within ${limit}s" >&2
      missing=1
    fi
  done
done
exit $missing
