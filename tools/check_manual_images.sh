#!/usr/bin/env bash
# Fails when a picture of the user manual is older than the code of the view it shows: each
# picture's last commit must come after the last commit of the folders that draw its view.
# Regenerate them with tools/screenshots.sh and tools/update_manual_images.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    echo "check_manual_images: not a git work tree, nothing to compare" >&2
    exit 0
fi

# The views every picture shows draw with the editor's shared pieces and the icons.
common="editor foundation/resources tools/make_icons.py tools/iconmotifs.py tools/screenshots.cpp tools/screens"

declare -A views=(
    [main]="panels"
    [overlay-library]="browser"
    [overlay-export]="panels"
    [settings-standalone]="settings"
    [info]="settings"
)

last_commit() { git log -1 --format=%ct -- "$@" 2> /dev/null || true; }

stale=0
for name in "${!views[@]}"; do
    picture="docs/manual/images/$name.png"

    if [ ! -f "$picture" ]; then
        echo "missing $picture" >&2
        stale=1
        continue
    fi

    shown=$(last_commit "$picture")
    # shellcheck disable=SC2086
    code=$(last_commit $common ${views[$name]})

    # A picture changed in the work tree but not yet committed counts as new.
    if ! git diff --quiet HEAD -- "$picture" 2> /dev/null; then
        shown=$(date +%s)
    fi

    if [ -n "$code" ] && { [ -z "$shown" ] || [ "$shown" -lt "$code" ]; }; then
        echo "$picture is older than the view it shows; run tools/screenshots.sh and tools/update_manual_images.sh" >&2
        stale=1
    fi
done

exit "$stale"
