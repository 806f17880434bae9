#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite
# under CTest, then the checks that need builds of their own:
#   asan     - clang, JUCE's assertions on, AddressSanitizer and UBSan: every
#              test suite, then the state loader under libFuzzer for 60 s
#   tsan     - the processor's concurrency test under ThreadSanitizer
#   windows  - the Windows bundle and its tests under wine (scripts/test-windows.sh)
# QUILLFEN_QUICK=1 skips those three; QUILLFEN_SKIP="tsan windows" skips some.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup-debian.sh"

build="${QUILLFEN_BUILD_DIR:-$root/build}"
jobs=$(nproc)

phase() { printf '\n==== %s (%s) ====\n' "$*" "$(date +%T)"; }

skipped() {
    [ "${QUILLFEN_QUICK:-0}" = 1 ] || [[ " ${QUILLFEN_SKIP:-} " == *" $1 "* ]]
}

# Editor and host tests open windows: give them a display when there is none.
with_display() {
    if [ -z "${DISPLAY:-}" ]; then
        xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
    else
        "$@"
    fi
}

phase "Release build, all tests"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$jobs"
with_display ctest --test-dir "$build" --output-on-failure -j"$jobs"

if ! skipped asan; then
    phase "clang, JUCE assertions, AddressSanitizer + UBSan: all test suites"
    CC=clang CXX=clang++ cmake -S "$root" -B "$build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
        -DQUILLFEN_SANITIZER=address,undefined -DQUILLFEN_JUCE_ASSERTIONS=ON -DQUILLFEN_FUZZ=ON
    cmake --build "$build-asan" --target quillfen_all_tests quillfen_state_fuzzer -j"$jobs"
    export ASAN_OPTIONS="detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    with_display ctest --test-dir "$build-asan" --output-on-failure -j"$jobs" --timeout 900

    phase "libFuzzer, setStateInformation, 60 s"
    corpus="$build-asan/state-corpus"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    # The fuzzer seeds the empty corpus itself: the default state, an
    # old-format state and documents with declarations, entities and comments.
    QUILLFEN_FUZZ_WRITE_SEEDS="$corpus" with_display "$build-asan/tools/fuzz/quillfen_state_fuzzer" \
        "$corpus" -dict="$root/tools/fuzz/state.dict" \
        -max_total_time=60 -max_len=4096 -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build-asan/"
    unset ASAN_OPTIONS UBSAN_OPTIONS
fi

if ! skipped tsan; then
    phase "ThreadSanitizer, processor concurrency"
    cmake -S "$root" -B "$build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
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

if ! skipped windows && [ -x "$root/scripts/test-windows.sh" ]; then
    phase "Windows x86_64 bundle and tests under wine"
    QUILLFEN_WINDOWS_BUILD_DIR="$build-windows" "$root/scripts/test-windows.sh"
fi

phase "All checks passed"
