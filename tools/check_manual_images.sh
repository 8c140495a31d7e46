#!/usr/bin/env bash
# Fails when a picture of the user manual is older than the code of the view it shows: the
# fingerprints of that code recorded when the pictures were last made
# (docs/manual/images/sources.txt) must be those of the code committed now. Regenerate them
# with tools/screenshots.sh and tools/update_manual_images.sh, after committing the code.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "check_manual_images: not a git work tree, nothing to compare" >&2
    exit 0
fi

recorded=docs/manual/images/sources.txt
stale=0

while read -r name hash; do
    if [ ! -f "docs/manual/images/$name.png" ]; then
        echo "missing docs/manual/images/$name.png" >&2
        stale=1
    elif ! grep -qx "$name $hash" "$recorded" 2> /dev/null; then
        echo "docs/manual/images/$name.png is older than the view it shows; run tools/screenshots.sh and tools/update_manual_images.sh" >&2
        stale=1
    fi
done < <(tools/manual_image_sources.sh)

exit "$stale"
