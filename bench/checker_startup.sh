#!/usr/bin/env bash
# Start-up cost of mulvo-check, which shell hooks run for every command typed.
# Times fresh processes with hyperfine beside a do-nothing C program (the floor)
# and measures peak memory.   Goal: median within 2.5x of the floor, peak < 10 MB.
#   bench/checker_startup.sh [build-dir]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
checker="$build/stage/bin/mulvo-check"
[ -x "$checker" ] || { echo "no checker at $checker; build first" >&2; exit 1; }
[ -z "${MULVO_RULES:-}" ] || { echo "unset MULVO_RULES: the staged rules.json is measured" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'int main(void) { return 0; }\n' > "$work/nothing.c"
cc -O2 -o "$work/nothing" "$work/nothing.c"

plain='git commit -m "Fix the parser for nested lists" --author "Ana Lima <ana@example.org>"'
secret='curl -H "Authorization: Bearer ghp_R8hZk2Lq9Vd4Xw7Nc3Tb6Ym1Pj5Sf0Ga2Eu8" https://api.example.org/user'

# The answers first: a benchmark of a checker that answers wrongly means nothing.
set +e
"$checker" "$plain"; plain_status=$?
"$checker" "$secret"; secret_status=$?
set -e
echo "rules: $(grep -o '"id"' "$build/stage/share/mulvo/rules.json" | wc -l)  answers: plain $plain_status (want 1), secret $secret_status (want 0)"

hyperfine --shell=none --ignore-failure --warmup 50 --min-runs 500 --style basic \
  --export-json "$work/times.json" \
  -n nothing "$work/nothing" \
  -n plain "$checker '$plain'" \
  -n secret "$checker '$secret'"

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
floor = results["nothing"]["median"]
# Medians are wall time; user + system CPU time is steadier on a busy machine.
print(f"{'':8} {'median':>10} {'mean':>10} {'cpu':>10} {'ratio':>7} {'cpu ratio':>10}")
cpu = lambda r: r["user"] + r["system"]
for name in ("nothing", "plain", "secret"):
    r = results[name]
    print(f"{name:8} {r['median']*1e3:8.3f}ms {r['mean']*1e3:8.3f}ms {cpu(r)*1e3:8.3f}ms"
          f" {r['median']/floor:6.2f}x {cpu(r)/cpu(results['nothing']):9.2f}x")
PY

echo "peak memory (maximum resident set):"
for run in nothing plain secret; do
  case $run in
    nothing) kb=$( { /usr/bin/time -f %M "$work/nothing"; } 2>&1 >/dev/null || true) ;;
    plain)   kb=$( { /usr/bin/time -f %M "$checker" "$plain"; } 2>&1 >/dev/null || true) ;;
    secret)  kb=$( { /usr/bin/time -f %M "$checker" "$secret"; } 2>&1 >/dev/null || true) ;;
  esac
  kb=${kb##*$'\n'}
  awk -v n="$run" -v kb="$kb" 'BEGIN { printf "%-8s %6.2f MB\n", n, kb / 1024 }'
done
