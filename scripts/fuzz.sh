#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs every one of them; any crash, sanitizer report,
# leak, timeout or out-of-memory fails the run.
#
# Usage: scripts/fuzz.sh ci                       about a minute in all, one target after another
#        scripts/fuzz.sh long [SECONDS [TARGET]]  every target (or TARGET alone, e.g. batch) for
#                                                 SECONDS (default 600), all at once
#
# New inputs go to build/fuzz/corpus/<target> (the seeds in fuzz/corpus stay as they are),
# crashing inputs to build/fuzz/artifacts, and each target's log to build/fuzz/logs.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-ci}
case "$mode" in
    ci) seconds=12 ;;
    long) seconds=${2:-600}; only=${3:-} ;;
    *) echo "usage: $0 ci | long [SECONDS [TARGET]]" >&2; exit 2 ;;
esac

scripts/install-deps.sh build fuzz

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBARCODE_BUILD_FUZZ=ON -DBARCODE_SANITIZE=ON -DBARCODE_WERROR=ON \
    -DBARCODE_BUILD_TESTS=OFF -DBARCODE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=()
for binary in "$build"/fuzz/fuzz_*; do
    [ -x "$binary" ] && [ -z "${only:-}" -o "${binary##*/fuzz_}" = "${only:-}" ] && targets+=("${binary##*/fuzz_}")
done
mkdir -p "$build/artifacts" "$build/logs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Runs one target for the given time; its log ends with libFuzzer's final statistics.
run_target() {
    local target=$1 corpus="$build/corpus/$1"
    mkdir -p "$corpus"
    "$build/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=320 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        >"$build/logs/$target.log" 2>&1
}

report() {
    local target=$1 status=$2 runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$target.log")
    if [ "$status" -eq 0 ]; then
        printf '%-8s ok      %12s executions in %ss\n' "$target" "${runs:-?}" "$seconds"
    else
        printf '%-8s FAILED  (exit %s), see %s\n' "$target" "$status" "$build/logs/$target.log"
        grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' \
            "$build/logs/$target.log" | head -n 20 || true
    fi
}

failed=0
if [ "$mode" = ci ]; then
    for target in "${targets[@]}"; do
        status=0
        run_target "$target" || status=$?
        report "$target" "$status"
        [ "$status" -eq 0 ] || failed=1
    done
else
    declare -A pids
    for target in "${targets[@]}"; do
        run_target "$target" &
        pids[$target]=$!
    done
    for target in "${targets[@]}"; do
        status=0
        wait "${pids[$target]}" || status=$?
        report "$target" "$status"
        [ "$status" -eq 0 ] || failed=1
    done
fi
exit "$failed"
