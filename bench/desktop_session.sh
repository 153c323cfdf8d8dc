# Sourced first by the benchmarks that need a desktop: the script runs itself
# again inside tests/session/run-desktop.sh (its own X server, window manager,
# session bus, keyring and home), with the same arguments.
#   . "$root/bench/desktop_session.sh"; in_desktop_session "$0" ARGS...
in_desktop_session() {
    [ -z "${MULVO_BENCH_SESSION:-}" ] || return 0
    export MULVO_BENCH_SESSION=1
    exec "$root/tests/session/run-desktop.sh" "$@"
}
