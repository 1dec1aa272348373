#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice: optimised, and
# with AddressSanitizer and UndefinedBehaviorSanitizer; then the tests of calls from
# many threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build test bench fuzz
jobs=$(nproc)

run_suite() {
    local dir=$1; shift
    # Tests are asked for explicitly: another script may have configured the same
    # folder without them, and a run that finds no tests must fail, not pass.
    cmake -S . -B "$dir" -DBARCODE_WERROR=ON -DBARCODE_BUILD_TESTS=ON "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs"
}

# The sanitizers find what they find at -O1 as well, and their builds take much of the
# run's time: optimised less, with line tables only for their reports.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

# The benchmarks are scripts/bench.sh's: no suite here runs them.
echo "== optimised build"
run_suite build/release -DCMAKE_BUILD_TYPE=Release -DBARCODE_BUILD_BENCH=OFF
echo "== sanitizer build (ASan + UBSan)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/asan "${sanitizer_flags[@]}" -DBARCODE_SANITIZE=ON -DBARCODE_BUILD_BENCH=OFF
echo "== thread sanitizer build (the C interface from many threads)"
cmake -S . -B build/tsan -DBARCODE_WERROR=ON "${sanitizer_flags[@]}" -DBARCODE_TSAN=ON \
    -DBARCODE_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs" --target barcode_host_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R HostApiConcurrency
cmake --build build/tsan -j "$jobs" --target barcode_tests && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir build/tsan --output-on-failure -j "$jobs" -R '^(StopSignals|LabelRun|BatchInput)[./]'

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz targets (bounded run)"
    scripts/fuzz.sh ci
fi
