#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own tree and runs each for a
# while over a copy of its seed corpus, so the seeds in the tree stay as they
# are; as many side by side as there are cores. The targets are the folders
# of fuzz/corpus/. A target that fails to build or finds a crash fails the run;
# the input that crashed is kept in <build-dir>/crashes/ (add it to
# fuzz/regressions/<target>/ once mended, and the test builds replay it).
#   fuzz/run.sh [seconds per target (30)] [build-dir (build-fuzz)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
dir=${2:-"$root/build-fuzz"}
targets=()
for folder in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -G Ninja -DMULVO_FUZZ=ON -DMULVO_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzzers

work=$(mktemp -d /tmp/mulvo-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$dir/crashes"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target's run; its log is printed when it fails.
fuzz_one() {
  local target=$1
  cp -r "$root/fuzz/corpus/$target" "$work/$target"
  if "$dir/fuzz/${target}_fuzzer" "$work/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$dir/crashes/$target-" >"$work/$target.log" 2>&1; then
    echo "fuzz $target: $(grep -o 'Done [0-9]* runs' "$work/$target.log" || echo done) in ${seconds} s"
  else
    echo "fuzz $target: FAILED" >&2
    tail -n 40 "$work/$target.log" >&2
    return 1
  fi
}
failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
