#!/usr/bin/env bash
# Writes one PNG per view of the editor into build/screenshots/: the editor at 1024 by 768 of a
# processor that holds a rolled groove over the generated preset library, in a sandboxed home.
set -euo pipefail
cd "$(dirname "$0")/.."

# Configures build/ when it is missing and builds only the two tools this needs.
TQ_BUILD_TARGET=tq_screenshots tools/build.sh plain
cmake --build build -j "${TQ_JOBS:-$(nproc)}" --target tq_make_preset_library

home="$(mktemp -d /tmp/tq-screens-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" TMPDIR="$home/tmp"
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR" "$home/Documents"

# The program's own folders in the sandbox: the presets below the data folder, the samples
# below the documents root.
data="$XDG_CONFIG_HOME/Ostrovane/Tactera 4"
docs="$home/Documents/Ostrovane/Tactera 4"
mkdir -p "$data" "$docs"
build/tools/tq_make_preset_library "$data/Presets" "$docs" 120 4 > /dev/null

out="$PWD/build/screenshots"
mkdir -p "$out"

if [ -n "${DISPLAY:-}" ]; then
    build/tools/tq_screenshots "$out"
else
    xvfb-run -a -s "-screen 0 1280x1024x24" build/tools/tq_screenshots "$out"
fi
