#!/usr/bin/env bash
# Builds one flavour and runs its tests: plain (default), address or thread.
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-plain}"
tools/build.sh "$flavour"

case "$flavour" in
    plain)   dir=build ;;
    address) dir=build-address
             export ASAN_OPTIONS="abort_on_error=1:halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=0"
             export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
             export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0" ;;
    thread)  dir=build-thread
             export TSAN_OPTIONS="halt_on_error=1:abort_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/sanitizers/tsan.supp" ;;
esac

# Each test process starts an X server of its own for its windows (the test main does), so
# parallel tests never share a display, its keyboard focus or its pointer; nothing is run
# again: a test that fails once is a failure.
ctest --test-dir "$dir" --output-on-failure --timeout 1500 -j "${TQ_JOBS:-$(nproc)}"
