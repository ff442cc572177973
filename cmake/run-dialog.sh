#!/bin/sh
# run-dialog.sh BUILD_DIR DOCUMENT DEMO_SCRIPT
# The dialog of the real library under Wine on DOCUMENT, as a dry run on a
# copy in the build tree: what the session would change is printed, one
# line a change, and nothing is written. On a display it opens for a
# person; with none it plays DEMO_SCRIPT on a virtual display with a window
# manager, saves a screenshot of each tab, and says where.
set -eu
build=$1
document=$2
script=$3
here=$(cd "$(dirname "$0")" && pwd)
out="$build/run"
mkdir -p "$out/screenshots"
cp "$document" "$out/Door.sym"
win() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
prefix="$build/wineprefix"
symhost="$build/bin/symhost.exe"

if [ -n "${DISPLAY:-}" ]; then
    sh "$here/run-under-wine.sh" "$prefix" "$symhost" run "$(win "$out/Door.sym")" --dry-run \
        --log "$(win "$out/session.log")" >"$out/changes.txt"
else
    rm -f "$out"/screenshots/*.png
    SYMPROPS_SCREENSHOTS="$(win "$out/screenshots")" xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh "$here/with-window-manager.sh" sh "$here/run-under-wine.sh" "$prefix" "$symhost" run "$(win "$out/Door.sym")" \
        --dry-run --script "$(win "$script")" --log "$(win "$out/session.log")" 2>&1 >"$out/changes.txt" |
        grep -v '^X connection to' || true
    echo "Screenshots of the seven tabs: $out/screenshots/"
    ls "$out/screenshots"
fi
echo "What the session would change in the document (a dry run: nothing is written):"
tr -d '\r' <"$out/changes.txt" | sed "s|^$(win "$out/Door.sym"): ||; s/^/  /"
