#!/usr/bin/env bash
# Builds the standalone program (and only what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
TQ_BUILD_TARGET=Tactera4_Standalone tools/build.sh plain
exec "build/Tactera4_artefacts/Release/Standalone/Tactera 4" "$@"
