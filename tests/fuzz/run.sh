#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs each for a bounded time on the seed corpus.
#   tests/fuzz/run.sh [build folder]
# Environment: TQ_FUZZ_SECONDS (per target, default 60), TQ_FUZZ_JOBS (default 6).
# Exits non-zero when a target finds a crash, a leak or a sanitizer report.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-${TMPDIR:-/tmp}/tq-fuzz-build}"
seconds="${TQ_FUZZ_SECONDS:-60}"
jobs="${TQ_FUZZ_JOBS:-6}"

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_FUZZ=ON >/dev/null
cmake --build "$build" --target tq_fuzz_reader tq_fuzz_element_tree tq_fuzz_zip -j "$jobs"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
status=0

run_target() {
    local target="$1" seeds="$2"
    local work
    work="$(mktemp -d)"
    echo "== fuzzing $target for ${seconds}s"
    # New inputs go to the scratch folder; the committed seeds are only read.
    if ! "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
            "$work" "$seeds" 2>"$build/$target.log"; then
        echo "!! $target failed; see $build/$target.log and $artifacts"
        tail -n 40 "$build/$target.log"
        status=1
    else
        grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/$target.log" || true
    fi
    rm -rf "$work"
}

run_target tq_fuzz_reader "$here/corpus/documents"
run_target tq_fuzz_element_tree "$here/corpus/documents"
run_target tq_fuzz_zip "$here/corpus/archives"

exit "$status"
