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

# The editor's tests open windows: without a display of its own the run gets a virtual one.
# The parallel test processes share that display, so a window of one can take the keyboard
# focus or the pointer grab (a file drag) from a test of another in the middle of it: a test
# that fails is run again, up to three times in all, before it counts as failed.
args=(ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "${TQ_JOBS:-$(nproc)}" --repeat until-pass:3)

if [ -n "${DISPLAY:-}" ]; then
    "${args[@]}"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "${args[@]}"
fi
