#!/bin/bash
# Instructions per iteration of one benchmark, counted by callgrind inside its timed loop only, so
# that the figure does not depend on the machine's load.
#   scripts/bench-instructions.sh BENCH_PROGRAM FILTER [SHORT_MIN_TIME [LONG_MIN_TIME]]
# The program runs twice under callgrind with two minimum times; each run dumps its counts as the
# timed loop starts and ends, and the last loop of each is kept. The figure is the difference of the
# two loops' counts over the difference of their iterations, which leaves out the warm-up of the first
# iterations. FILTER must select a single benchmark.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 BENCH_PROGRAM FILTER [SHORT_MIN_TIME [LONG_MIN_TIME]]" >&2; exit 2; }
program=$(readlink -f "$1")
filter=$2

# One run: prints "iterations instructions" of its last timed loop
run( )
{
    local d out iterations count
    d=$(mktemp -d)
    out=$(cd "$d" && valgrind --tool=callgrind --callgrind-out-file="$d/cg.out" \
            --dump-after='benchmark::State::StartKeepRunning()' --dump-before='benchmark::State::FinishKeepRunning()' \
            "$program" --benchmark_filter="$filter" --benchmark_min_time="$1" 2>"$d/valgrind.log")
    iterations=$(echo "$out" | grep '^BM_' | tail -1 | awk '{ for (i = 2; i <= NF; ++i) if ($i ~ /^[0-9]+$/) n = $i; print n }')
    count=$(for f in $(ls "$d"/cg.out.* | sort -V); do
                grep -q 'Trigger: --dump-before=benchmark::State::FinishKeepRunning' "$f" && awk '/^summary:/ { print $2 }' "$f"
            done | tail -1)
    rm -rf "$d"
    [ -n "$iterations" ] && [ -n "$count" ] || { echo "no timed loop found for '$filter'" >&2; exit 1; }
    echo "$iterations $count"
}

read -r i1 c1 < <(run "${3:-0.02}")
read -r i2 c2 < <(run "${4:-0.1}")
[ "$i2" -gt "$i1" ] || { echo "both runs made $i1 iterations: give a longer second minimum time" >&2; exit 1; }
echo "$filter: $(( (c2 - c1) / (i2 - i1) )) instructions per iteration ($i1 and $i2 iterations)"
