#!/usr/bin/env bash
# Prints, for each picture of the user manual, a fingerprint of the committed code that draws
# its view: the hash of the listing of those folders' files in HEAD. The fingerprint changes
# with the content of that code, never with when or on which branch it was committed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The views every picture shows draw with the editor's shared pieces and the icons.
common="ui/widgets ui/editor foundation/resources tools/make_icons.py tools/iconmotifs.py tools/screenshots.cpp tools/screens"

declare -A views=(
    [main]="ui/panels"
    [overlay-library]="ui/library"
    [overlay-export]="ui/panels"
    [settings-standalone]="ui/settings"
    [info]="ui/settings"
)

for name in main overlay-library overlay-export settings-standalone info; do
    # shellcheck disable=SC2086
    echo "$name $(git ls-tree -r HEAD -- $common ${views[$name]} | sha1sum | cut -d' ' -f1)"
done
