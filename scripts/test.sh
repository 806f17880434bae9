#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# under CTest, then the checks that need their own builds:
#   asan  - the test suites built with AddressSanitizer and UBSan
#   tsan  - the processor's concurrency test under ThreadSanitizer
#   fuzz  - the state loader under libFuzzer (clang) for 60 seconds
# QUILLFEN_QUICK=1 skips those three; QUILLFEN_SKIP="tsan fuzz" skips some.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

build="${QUILLFEN_BUILD_DIR:-$root/build}"
jobs=$(nproc)

phase() { printf '\n==== %s ====\n' "$*"; }

skipped() {
    [ "${QUILLFEN_QUICK:-0}" = 1 ] || [[ " ${QUILLFEN_SKIP:-} " == *" $1 "* ]]
}

# Editor and host tests open windows: give them a display when there is none.
with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        "$@"
    fi
}

phase "Release build, all tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
with_display ctest --test-dir "$build" --output-on-failure -j"$jobs"

if ! skipped asan; then
    phase "AddressSanitizer + UndefinedBehaviorSanitizer, all test suites"
    cmake -S "$root" -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLFEN_SANITIZER=address,undefined -DQUILLFEN_BUILD_TOOLS=OFF
    cmake --build "$build-asan" -j"$jobs"
    ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        with_display ctest --test-dir "$build-asan" --output-on-failure -j"$jobs" --timeout 900
fi

if ! skipped tsan; then
    phase "ThreadSanitizer, processor concurrency"
    cmake -S "$root" -B "$build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLFEN_SANITIZER=thread -DQUILLFEN_BUILD_TOOLS=OFF
    cmake --build "$build-tsan" --target quillfen_plugin_tests -j"$jobs"
    log="$build-tsan/concurrency.log"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        with_display "$build-tsan/tests/plugin/quillfen_plugin_tests" --gtest_filter='ProcessorConcurrency.*' 2>&1 | tee "$log"
    # A filter that matches nothing passes quietly: insist on a passing test.
    grep -Eq '^\[  PASSED  \] [1-9][0-9]* test' "$log"
    if grep -q 'WARNING: ThreadSanitizer' "$log"; then
        echo "ThreadSanitizer reported a race" >&2
        exit 1
    fi
fi

if ! skipped fuzz; then
    phase "libFuzzer, setStateInformation, 60 s"
    CC=clang CXX=clang++ cmake -S "$root" -B "$build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLFEN_FUZZ=ON -DQUILLFEN_BUILD_TESTS=OFF
    cmake --build "$build-fuzz" --target quillfen_state_fuzzer -j"$jobs"
    corpus="$build-fuzz/state-corpus"
    mkdir -p "$corpus"
    # The fuzzer seeds an empty corpus with the default state and an old-format state.
    QUILLFEN_FUZZ_WRITE_SEEDS="$corpus" with_display "$build-fuzz/tools/fuzz/quillfen_state_fuzzer" "$corpus" \
        -max_total_time=60 -max_len=4096 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build-fuzz/"
fi

phase "All checks passed"
