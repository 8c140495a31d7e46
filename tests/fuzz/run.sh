#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# libFuzzer) and runs each for a bounded time on its seed corpus, several side by side.
#   tests/fuzz/run.sh [build folder] [target...]
# Environment: TQ_FUZZ_SECONDS (per target, default 30), TQ_FUZZ_JOBS (targets and build
# jobs at once, default 6), TQ_FUZZ_RUNS (stop a target after this many inputs instead).
# Each program-level target makes its own home, configuration and temporary folders.
# Exits non-zero when a target finds a crash, a hang, a leak or a sanitizer report.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-${TMPDIR:-/tmp}/tq-fuzz-build}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
seconds="${TQ_FUZZ_SECONDS:-30}"
runs="${TQ_FUZZ_RUNS:--1}"
jobs="${TQ_FUZZ_JOBS:-6}"

targets=(reader element_tree zip host_state preset pack legacy midi_file mapping sample_library standalone_state)
[ "$#" -gt 1 ] && targets=("${@:2}")

CC=clang CXX=clang++ cmake -S "$repo" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_FUZZ=ON >/dev/null
cmake --build "$build" --target "${targets[@]/#/tq_fuzz_}" -j "$jobs"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

# The committed seeds of each target (tq_fuzz_seeds and tq_fuzz_program_seeds wrote them).
seeds_of() {
    case "$1" in
        reader|element_tree) echo "$here/corpus/documents" ;;
        zip)                 echo "$here/corpus/archives" ;;
        *)                   echo "$here/corpus/$1" ;;
    esac
}

# The dictionary of each target's format (tests/fuzz/dict/): tokens that the fuzzer splices
# in, so that it reaches forms such as quoted markup or headers of its own accord. A pack
# holds documents of both kinds; libFuzzer takes one dictionary, so its parts are joined.
dicts="$build/fuzz-dicts"
mkdir -p "$dicts"
cat "$here/dict/pack.dict" "$here/dict/element_tree.dict" "$here/dict/xml.dict" >"$dicts/pack.dict"
dict_of() {
    case "$1" in
        legacy)                     echo "$here/dict/xml.dict" ;;
        pack|zip)                   echo "$dicts/pack.dict" ;;
        reader|element_tree|host_state|preset|mapping|sample_library|standalone_state)
                                    echo "$here/dict/element_tree.dict" ;;
        *)                          echo "" ;;
    esac
}

run_target() {
    local target="tq_fuzz_$1" seeds dict dict_arg=()
    seeds="$(seeds_of "$1")"
    dict="$(dict_of "$1")"
    [ -n "$dict" ] && dict_arg=(-dict="$dict")
    local work
    work="$(mktemp -d)"
    mkdir -p "$work/new" "$work/tmp"
    # New inputs go to the scratch folder; the committed seeds are only read. The target's
    # home and temporary folders are made below the scratch folder and go with it. The
    # targets run without a display: with none named, JUCE would connect to ":0.0", which
    # may be another program's server (a test's own, ended under the fuzzer's feet).
    if ! (cd "$work" && DISPLAY=":65535" TMPDIR="$work/tmp" "$build/tests/fuzz/$target" -max_total_time="$seconds" -runs="$runs" \
            -timeout=20 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
            "${dict_arg[@]}" "$work/new" "$seeds") >"$build/$target.log" 2>&1; then
        echo "!! $target failed; see $build/$target.log and $artifacts"
        tail -n 60 "$build/$target.log"
        rm -rf "$work"
        return 1
    fi
    echo "== $target: $(grep -E '^stat::number_of_executed_units' "$build/$target.log" | awk '{print $2}') inputs in ${seconds}s at most"
    rm -rf "$work"
}

status=0
pids=()
for t in "${targets[@]}"; do
    run_target "$t" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do
    wait "$p" || status=1
done

exit "$status"
