#!/bin/bash
# Instructions per iteration of one benchmark, counted by callgrind inside its timed loop only, so
# that the figure does not depend on the machine's load.
#   scripts/bench-instructions.sh BENCH_PROGRAM FILTER [SHORT_MIN_TIME [LONG_MIN_TIME]]
# The program runs twice under callgrind with two minimum times; each run dumps its counts as the
# timed loop starts and ends and around every pause of the timing, and the timed parts of the last
# loop of each are kept (what a benchmark does with its timing paused is not counted). The figure is
# the difference of the two loops' counts over the difference of their iterations, which leaves out
# the warm-up of the first iterations. FILTER must select a single benchmark.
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
            --dump-before='benchmark::State::PauseTiming()' --dump-after='benchmark::State::ResumeTiming()' \
            "$program" --benchmark_filter="$filter" --benchmark_min_time="$1" 2>"$d/valgrind.log")
    # A result row, whatever the benchmark's name: name, time and unit, CPU time and unit, iterations
    iterations=$(echo "$out" | awk '$3 ~ /^(ns|us|ms|s)$/ && $5 ~ /^(ns|us|ms|s)$/ && $6 ~ /^[0-9]+$/ { n = $6 } END { print n }')
    # Each dump holds the counts since the one before: a loop's timed parts are those that end in a
    # pause or in the loop's end, after the dump of its start
    count=$(ls "$d"/cg.out.* | sort -V | xargs awk '/^desc: Trigger:/ { t = $0 } /^summary:/ { print t "|" $2 }' \
            | awk -F'|' '/dump-after=benchmark::State::StartKeepRunning/ { n = 0; loop = 1; next }
                         /dump-before=benchmark::State::PauseTiming/ { if (loop) n += $2; next }
                         /dump-before=benchmark::State::FinishKeepRunning/ { if (loop) last = n + $2; loop = 0 }
                         END { print last }')
    rm -rf "$d"
    [ -n "$iterations" ] && [ -n "$count" ] || { echo "no timed loop found for '$filter'" >&2; exit 1; }
    echo "$iterations $count"
}

read -r i1 c1 < <(run "${3:-0.02}")
read -r i2 c2 < <(run "${4:-0.1}")
[ "$i2" -gt "$i1" ] || { echo "both runs made $i1 iterations: give a longer second minimum time" >&2; exit 1; }
echo "$filter: $(( (c2 - c1) / (i2 - i1) )) instructions per iteration ($i1 and $i2 iterations)"
