#!/usr/bin/env bash
# Install, build and run every test: the release build (reusing what
# scripts/run.sh built), then the same suites under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the DSP (where kernels cross threads)
# under ThreadSanitizer, built on the SSE2 lanes other compilers use, and
# the processor's capture and impulse paths under it too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export CCACHE_BASEDIR="$PWD"
source scripts/steps.sh
jobs="$(nproc)"

# Prints ctest's summary line after a passing run; test_filter, when set,
# is the regular expression of the tests to run.
run_tests ()
{
    local name="$1"
    shift
    step "test-$name" "Testing $name/" "$@" ctest --test-dir "$name" --output-on-failure -j"$jobs" \
        ${test_filter:+-R "$test_filter"}
    grep "tests passed" "$log_dir/test-$name.log" | sed 's/^/    /'
}

run_tests build env

# The sanitizers' instrumentation can make GCC warn about code it rewrote
# itself, so these builds warn but never stop on a warning.
RIGMONT_WERROR=OFF configure build-asan -DRIGMONT_SANITIZE=address,undefined
step build-asan "Building build-asan/ (AddressSanitizer, UndefinedBehaviorSanitizer)" cmake --build build-asan -j"$jobs"
run_tests build-asan env ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"

RIGMONT_WERROR=OFF configure build-tsan -DRIGMONT_DSP_ONLY=ON -DRIGMONT_SANITIZE=thread -DRIGMONT_SSE2_LANES=ON
step build-tsan "Building build-tsan/ (ThreadSanitizer, DSP only, SSE2 lanes)" cmake --build build-tsan -j"$jobs"
run_tests build-tsan env

# Where the host's preparation (on any of its threads), the loaders, the
# audio-side watch (captures, MIDI) and the audio thread meet. A
# ThreadSanitizer build of the framework is costly: only the shell's test
# program, only those tests.
RIGMONT_WERROR=OFF configure build-tsan-shell -DRIGMONT_SANITIZE=thread -DRIGMONT_SSE2_LANES=ON
step build-tsan-shell "Building build-tsan-shell/ (ThreadSanitizer, the processor's capture, impulse, MIDI and host-thread tests)" \
    cmake --build build-tsan-shell -j"$jobs" --target rigmont_shell_tests
test_filter='^(Capture|Impulse|Midi|HostThreads)' run_tests build-tsan-shell env
