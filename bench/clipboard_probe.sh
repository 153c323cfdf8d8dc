# Sourced by the clipboard benchmarks: timing, fake keys, looks at the
# clipboard with xclip and the figures made of them.
# Timing never forks: a `date` per stamp would add its own start to every figure.
now_ns() { echo "${EPOCHREALTIME/[.,]/}000"; }
# Sets the variable named $1 to now_ns without a subshell.
stamp() { printf -v "$1" '%s000' "${EPOCHREALTIME/[.,]/}"; }
# A line holding a fake GitHub token, different for each argument.
key_line() { printf 'export GITHUB_TOKEN=gh''p_Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p%s' "$(( $1 % 10 ))"; }
# Waits until the clipboard offers the concealed marker; gives up after $1 seconds.
# Sets $probe_ns to the run time of the last look, the one that saw it, and
# $hushed_ns to when that look ended.
# (xclip -o waits for ever when the owner it asked goes away meanwhile.)
wait_hushed() {
    local limit started
    stamp limit
    limit=$(( limit + $1 * 1000000000 ))
    while :; do
        stamp started
        timeout 2 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q '^org.nspasteboard.ConcealedType$' &&
            break
        stamp hushed_ns
        (( hushed_ns < limit )) || return 1
    done
    stamp hushed_ns
    probe_ns=$(( hushed_ns - started ))
}
# The median and the 90th percentile of the numbers in a file, one a line.
median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
p90_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9 + 0.5)] }'; }
# Microseconds as milliseconds with one decimal.
ms() { printf '%.1f' "$(echo "$1 / 1000" | bc -l)"; }
