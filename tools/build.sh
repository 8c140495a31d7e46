#!/usr/bin/env bash
# Configures and builds one flavour: plain (default), address or thread.
# Usage: tools/build.sh [plain|address|thread] [extra cmake args...]
# TQ_BUILD_TARGET names one target to build instead of all of them; TQ_JOBS caps the
# parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."

flavour="${1:-plain}"
shift || true

case "$flavour" in
    plain)   dir=build;         args=(-DCMAKE_BUILD_TYPE=Release) ;;
    address) dir=build-address; args=(-DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZER=address -DTQ_BUILD_DELIVERABLES=OFF -DTQ_BUILD_BENCH=OFF) ;;
    thread)  dir=build-thread;  args=(-DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZER=thread -DTQ_BUILD_DELIVERABLES=OFF -DTQ_BUILD_BENCH=OFF) ;;
    *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac

cmake -S . -B "$dir" -G Ninja "${args[@]}" "$@"
cmake --build "$dir" -j "${TQ_JOBS:-$(nproc)}" ${TQ_BUILD_TARGET:+--target "$TQ_BUILD_TARGET"}
