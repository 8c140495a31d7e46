#!/usr/bin/env bash
# Builds the deliverables and starts the standalone program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh plain
exec "build/Tactera4_artefacts/Release/Standalone/Tactera 4" "$@"
