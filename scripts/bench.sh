#!/usr/bin/env bash
# Builds the benchmarks optimised, runs them and prints the tables: per symbology our
# draws per second, the peer's and the memory floor's with the ratios, the growth of
# the cost per pixel, PNG encoding alone and the numbered series. Then times whole
# processes with hyperfine: barcode-render writing a series of EAN-13 labels to PNG
# files (counted, from a batch file, with monochrome text, read back, on one thread, on
# two cores) against the peer's command-line tool writing the same numbers in batch
# mode, one label of each, and the sizes of one label's file; and series of Code 128 and
# GS1-128 labels against the peer's batches of the same texts.
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=EAN]
# BENCH_MIN_TIME (seconds per repetition, default 0.5) and BENCH_REPETITIONS (default 5)
# set how long it measures; the tables show medians. Repetitions of all cases run in
# random order, so that a load that comes and goes weighs on every ratio alike.
# BENCH_PROCESS_RUNS (default 10) is the least number of runs of each whole process.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build bench
build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBARCODE_BUILD_TESTS=OFF -DBARCODE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target barcode_bench barcode-render >/dev/null

results=$(mktemp)
# The files go to a folder on the build's disk, not to a memory-backed /tmp.
scratch=$(mktemp -d "$PWD/$build/process.XXXXXX")
trap 'rm -rf "$results" "$scratch"' EXIT
"$build/bench/barcode_bench" \
    --benchmark_min_time="${BENCH_MIN_TIME:-0.5}" \
    --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
    --benchmark_report_aggregates_only=true \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$results" --benchmark_out_format=json \
    "$@" >/dev/null
python3 bench/bench_table.py "$results"

labels=1000
first=400638133390
tool="$PWD/$build/tools/barcode-render"
# The peer draws two pixels per module at scale 1; 1.5 gives our default of three.
peer=(zint -b EANX --scale 1.5)
seq "$first" $((first + labels - 1)) >"$scratch/list.txt"
# Code 128 and GS1-128 series: the same texts for both sides, the peer's from a batch.
code128_first=1000
gs1_prefix='(01)09506000134352(21)'
seq "$code128_first" $((code128_first + labels - 1)) | sed 's/^/BOX-/' >"$scratch/code128.txt"
seq "$code128_first" $((code128_first + labels - 1)) | sed "s/^/$gs1_prefix/" >"$scratch/gs1.txt"

# One case a line: group|side|name|labels|command, run in the scratch folder with the
# empty folders ours/ and peer/ and the numbers in list.txt. Each "ours" case is
# compared with the "peer" case of its group, so another way of ours to write the
# series (such as from a file of texts) is one more "series|ours|..." line.
cases=(
    "series|ours|--count|$labels|'$tool' -s ean13 -t $first --count $labels -o ours/{text}.png"
    "series|ours|--batch|$labels|'$tool' -s ean13 --batch list.txt -o ours/{text}.png"
    "series|ours|--count --mono|$labels|'$tool' -s ean13 -t $first --count $labels --mono -o ours/{text}.png"
    "series|ours|--count --verify|$labels|'$tool' -s ean13 -t $first --count $labels --verify -o ours/{text}.png"
    "series|ours|--count -j 1|$labels|'$tool' -s ean13 -t $first --count $labels -j 1 -o ours/{text}.png"
    "series|ours|--count, 2 cores|$labels|taskset -c 0,1 '$tool' -s ean13 -t $first --count $labels -o ours/{text}.png"
    "series|peer|--batch|$labels|${peer[*]} --batch -i list.txt -o peer/~~~~.png"
    "single|ours|one label|1|'$tool' -s ean13 -t $first -o ours/one.png"
    "single|peer|one label|1|${peer[*]} -d $first -o peer/one.png"
    "code128|ours|--count|$labels|'$tool' -s code128 -t BOX-$code128_first --count $labels -o ours/{index}.png"
    "code128|peer|--batch|$labels|zint -b CODE128 --scale 1.5 --batch -i code128.txt -o peer/~~~~.png"
    "gs1-128|ours|--count|$labels|'$tool' -s gs1-128 -t '$gs1_prefix$code128_first' --count $labels -o ours/{index}.png"
    "gs1-128|peer|--batch|$labels|zint -b GS1_128 --gs1parens --scale 1.5 --batch -i gs1.txt -o peer/~~~~.png"
)

hyperfine_arguments=()
for case in "${cases[@]}"; do
    IFS='|' read -r group side name count command <<<"$case"
    hyperfine_arguments+=(--command-name "$group|$side|$name|$count" "$command")
done
(
    cd "$scratch"
    hyperfine -N --style none --warmup 2 --min-runs "${BENCH_PROCESS_RUNS:-10}" \
        --prepare "sh -c 'rm -rf ours peer && mkdir ours peer'" \
        --export-json "$scratch/processes.json" "${hyperfine_arguments[@]}" >/dev/null
    # One label of each, kept for its size: ours with anti-aliased and with monochrome
    # text, the peer's (always in two colours).
    rm -rf ours peer && mkdir ours peer
    "$tool" -s ean13 -t "$first" -o ours/one.png
    "$tool" -s ean13 -t "$first" --mono -o ours/mono.png
    "${peer[@]}" -d "$first" -o peer/one.png
)
python3 bench/process_table.py "$scratch/processes.json" "$scratch/peer/one.png" \
    "ours|$scratch/ours/one.png" "ours --mono|$scratch/ours/mono.png"
