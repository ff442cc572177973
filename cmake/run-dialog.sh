#!/bin/sh
# run-dialog.sh BUILD_DIR DOCUMENT DEMO_SCRIPT
# The dialog of the real library under Wine on DOCUMENT (a copy in the
# build tree keeps the bundled example as it is). On a display it opens for
# a person; with none it plays DEMO_SCRIPT on a virtual display with a
# window manager, saves a screenshot of each tab, and says where.
set -eu
build=$1
document=$2
script=$3
here=$(cd "$(dirname "$0")" && pwd)
out="$build/run"
mkdir -p "$out/screenshots"
cp "$document" "$out/before.sym"
cp "$document" "$out/Door.sym"
win() { echo "Z:$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
prefix="$build/wineprefix"
symhost="$build/bin/symhost.exe"

if [ -n "${DISPLAY:-}" ]; then
    sh "$here/run-under-wine.sh" "$prefix" "$symhost" run "$(win "$out/Door.sym")" --log "$(win "$out/session.log")"
else
    rm -f "$out"/screenshots/*.png
    SYMPROPS_SCREENSHOTS="$(win "$out/screenshots")" xvfb-run -a -s "-screen 0 1280x1024x24" \
        sh "$here/with-window-manager.sh" sh "$here/run-under-wine.sh" "$prefix" "$symhost" run "$(win "$out/Door.sym")" \
        --script "$(win "$script")" --log "$(win "$out/session.log")" 2>&1 | grep -v '^X connection to' || true
    echo "Screenshots of the seven tabs: $out/screenshots/"
    ls "$out/screenshots"
fi
echo "What the session changed in the document ($out/Door.sym):"
python3 - "$out/before.sym" "$out/Door.sym" <<'PY'
import json, sys
before, after = (json.load(open(p, encoding="utf-8")) for p in sys.argv[1:3])
def attributes(a, b, path):
    names = lambda l: [x.get("name") for x in l]
    old = {x.get("name"): x for x in a}
    new = {x.get("name"): x for x in b}
    for n in names(b):
        if n not in old:
            print("  %s: %s added: %s" % (path, n, json.dumps(new[n]["value"])))
        elif old[n] != new[n]:
            print("  %s: %s %s -> %s" % (path, n, json.dumps(old[n].get("value")), json.dumps(new[n].get("value"))))
    for n in names(a):
        if n not in new:
            print("  %s: %s removed" % (path, n))
    if [n for n in names(a) if n in new] != [n for n in names(b) if n in old]:
        print("  %s: in the order %s" % (path, ", ".join(map(str, names(b)))))
def walk(a, b, path):
    if isinstance(a, list) and isinstance(b, list) and all(isinstance(x, dict) and "name" in x for x in a + b):
        return attributes(a, b, "/".join(map(str, path)))
    if isinstance(a, dict) and isinstance(b, dict):
        for k in list(a) + [k for k in b if k not in a]:
            walk(a.get(k), b.get(k), path + [k])
    elif a != b:
        print("  %s: %s -> %s" % ("/".join(map(str, path)), json.dumps(a), json.dumps(b)))
walk(before, after, [])
if before == after:
    print("  nothing")
PY
