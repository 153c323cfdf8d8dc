# Sourced by the benchmark scripts that run one program in the background at a
# time: a scratch folder, the program's pid and stop(), all cleaned up at exit.

# Fails unless every program given is built.
require() {
    local program
    for program in "$@"; do
        [ -x "$program" ] || { echo "missing $program (build with MULVO_BENCH=ON)" >&2; exit 1; }
    done
}

scratch=$(mktemp -d)
pid=
stop() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    pid=
}
trap 'stop; rm -rf "$scratch"' EXIT
