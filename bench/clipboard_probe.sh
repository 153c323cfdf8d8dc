# Sourced by the clipboard benchmarks: timing, fake keys, looks at the
# clipboard with xclip and the figures made of them.
now_ns() { date +%s%N; }
# A line holding a fake GitHub token, different for each argument.
key_line() { printf 'export GITHUB_TOKEN=gh''p_Q7wE3rT9yU2iO5pA1sD4Q7wE3rT9yU2iO5p%s' "$(( $1 % 10 ))"; }
# Waits until the clipboard offers the concealed marker; gives up after $1 seconds.
# Sets $probe_ns to the run time of the last look, the one that saw it.
# (xclip -o waits for ever when the owner it asked goes away meanwhile.)
wait_hushed() {
    local limit=$(( $(now_ns) + $1 * 1000000000 )) started
    while :; do
        started=$(now_ns)
        timeout 2 xclip -selection clipboard -o -t TARGETS 2>/dev/null | grep -q '^org.nspasteboard.ConcealedType$' &&
            break
        (( $(now_ns) < limit )) || return 1
    done
    probe_ns=$(( $(now_ns) - started ))
}
# The median and the 90th percentile of the numbers in a file, one a line.
median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
p90_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9 + 0.5)] }'; }
# Microseconds as milliseconds with one decimal.
ms() { printf '%.1f' "$(echo "$1 / 1000" | bc -l)"; }
