#!/usr/bin/env bash
# Builds the benchmarks optimised, runs them and prints the tables: per symbology our
# draws per second, the peer's and the memory floor's with the ratios, the growth of
# the cost per pixel, and the numbered series.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=EAN]
# BENCH_MIN_TIME (seconds per repetition, default 0.5) and BENCH_REPETITIONS (default 5)
# set how long it measures; the tables show medians. Repetitions of all cases run in
# random order, so that a load that comes and goes weighs on every ratio alike.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build bench
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBARCODE_BUILD_TESTS=OFF -DBARCODE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target barcode_bench >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
"$build/bench/barcode_bench" \
    --benchmark_min_time="${BENCH_MIN_TIME:-0.5}" \
    --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results" --benchmark_out_format=json \
    "$@" >/dev/null
python3 bench/bench_table.py "$results"
