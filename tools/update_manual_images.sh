#!/usr/bin/env bash
# Copies the screenshots that the user manual shows from build/screenshots/ (written by
# tools/screenshots.sh) into docs/manual/images/. Run it after the editor's looks change.
set -euo pipefail
cd "$(dirname "$0")/.."

shots=build/screenshots
images=docs/manual/images
mkdir -p "$images"

for name in main overlay-library overlay-export settings-standalone info; do
    if [ -f "$shots/$name.png" ]; then
        cp "$shots/$name.png" "$images/$name.png"
    else
        echo "missing $shots/$name.png (run tools/screenshots.sh first)" >&2
        exit 1
    fi
done

# What the pictures were made from, for tools/check_manual_images.sh.
tools/manual_image_sources.sh > "$images/sources.txt"
