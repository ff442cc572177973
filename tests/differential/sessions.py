#!/usr/bin/env python3
"""Random sessions played on both runners: each seed gives a script of
gestures over one symbol (symbol.sym here), played by symprops (the model)
and by symhost.exe under Wine (real input to the real windows). The logs
and the documents must be identical.

    sessions.py --wine PREFIX SYMPROPS SYMHOST [--seeds A-B] [--steps N]
                [--keep DIR] [--gestures all|KIND,...]
    sessions.py --wine PREFIX SYMPROPS SYMHOST --replay DIR [--minimise]
    sessions.py --print SEED [--gestures ...]     (the script of one seed)

A session that differs is kept in DIR/seed-N (script, document, both logs
and documents, the first difference, and `replay`: the one-line command
that plays it again); `--minimise` then drops lines while the runners
still differ and leaves the shortest script in DIR/seed-N/minimal. A
difference that does not come again on a second run is printed as
unsteady and not judged. Exits 1 if a session differed, or if the seeds
left a gesture of a page unplayed.

Gesture kinds that the runners do not play alike yet are in PENDING, with
why; the generator leaves them out unless --gestures names them (`all`
takes every one in). A mended kind is taken in by deleting its line.
"""
import argparse
import json
import os
import random
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SYMBOL = os.path.join(HERE, "symbol.sym")

# Gesture kinds the runners do not play alike yet, with why: the generator
# leaves them out. Delete a line to take that kind in.
PENDING = {
}

TEXTS = ["12", "0", "-3", "4.5", "1e3", "abc", "Span", "x y", "2026-01-02", "True", "", "45", "12,5"]
WORDS = ["Finish", "Width", "Colour", "Span", "My.Prog", "Door.Open", "a", "Z9"]
CHECKS = ["chkIsLabel", "chkMirror", "chkGlueToTarget", "chkAlignParallel", "chkAllowRotationByRelationships",
          "chkLayerDisplay", "chkGraphicsFitToText", "chkScaleHandles", "chkMirrorHandles", "chkRotateHandles",
          "chkSplitOnDrop", "chkLeader"]
# Check boxes no other control disables.
STEADY_CHECKS = ["chkLayerDisplay", "chkScaleHandles", "chkMirrorHandles", "chkRotateHandles", "chkSplitOnDrop"]
OPTIONS = ["optTop", "optCenter", "optBottom"]
PARAMETER_ENTRIES = ["Bottom", "Depth", "Height", "Left", "Length", "Right", "Top", "Width"]
MOVE_KEYS = ["up", "down", "home", "end", "pageup", "pagedown"]
SIDE_KEYS = ["left", "right"]

# The gestures of each page (and of the frame, on any page), each with the
# kinds it needs (any one of them) while they are pending.
GESTURES = {
    "frame": {"tab": (), "ctrl+tab": (), "tab key": (), "dump": (), "apply": (), "help": (), "escape": (),
              "enter in a box": (), "tab then arrow": ("tabstrip-arrows",), "stray key": ("stray-keys",),
              "f1": ("f1",)},
    "behaviours": {"check": (), "space": (), "option": (), "drop-down list": (), "angle": (),
                   "option arrows": ("option-arrows",), "list keys": ("combo-keys", "combo-alt"),
                   "dropped list keys": ("dropped-list-keys",)},
    "attributes": {"name": (), "type": (), "value": (), "yes/no": (), "add": (), "modify": (), "remove": (),
                   "row": (), "drag to a row": (), "drag elsewhere": (), "alt+arrow": (),
                   "drag on its row": ("drag-same-row",), "drag to the form": ("drag-form",),
                   "list keys": ("list-keys",), "copy and paste": ()},
    "parameters": {"cell": (), "header cell": (), "select": (), "set": (), "remove": (),
                   "set an entry": ("combo-set-entry",), "type": ("combo-type",),
                   "combo keys": ("combo-keys", "combo-alt-edit"), "grid keys": ("grid-keys",)},
    "standard actions": {"text": ()},
    "custom actions": {"name": (), "identifier": (), "add": (), "modify": (), "remove": (), "cell": (),
                       "header cell": (), "grid keys": ("grid-keys",), "copy and paste": ()},
    "icons": {"option": (), "small": (), "large": (), "browse": ()},
    "general": {"text": ()},
}
# A text box of each page that is always enabled, for Enter.
ENTER_BOXES = [None, "txtAngle", "txtAttrName", None, "txtOnDrop", "txtCustomActionName", None, "txtHelpFile"]
PAGES = [None, "behaviours", "attributes", "parameters", "standard actions", "custom actions", "icons", "general"]


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


# The types a pasted line may name: the five, and one that is none of them.
PASTE_TYPES = ["Text", "Date", "Number", "Yes/No", "Currency", "Colour"]


def clipboard_line(text):
    """The script's clipboard action: tabs and line ends as escapes."""
    return "clipboard " + quoted(text).replace("\t", "\\t").replace("\n", "\\n")


def playable(kinds):
    """Every (page, gesture) the generator may play with these pending kinds taken in."""
    return {(page, g) for page, gestures in GESTURES.items() for g, needs in gestures.items()
            if not needs or any(n in kinds or n not in PENDING for n in needs)}


class Generator:
    """The script of one seed. It follows the tab shown, and keeps a lower
    bound of the rows of the list and of the custom-actions grid, so that
    a named row always exists."""

    def __init__(self, seed, kinds, steps):
        self.r = random.Random(seed)
        self.kinds = kinds
        self.steps = steps
        self.allowed = playable(kinds)
        self.tab = 1
        self.list_rows = 7      # lvwCustomProps on symbol.sym
        self.list_most = 7      # and an upper bound: the list shows 8 rows at 96 dpi
        self.actions_rows = 4   # mfgCustomActions: header, two actions, the new row
        self.param_rows = 6     # mfgSymParameters: header and five rows
        self.lines = []
        self.played = set()

    def emit(self, *lines):
        self.lines.extend(lines)

    def on(self, kind):
        return kind in self.kinds or kind not in PENDING

    def pick(self, page):
        """A gesture of the page that may be played, recorded as played."""
        gestures = [g for g in GESTURES[page] if (page, g) in self.allowed]
        g = self.r.choice(gestures)
        self.played.add((page, g))
        return g

    def keys(self, choices, most=3):
        for _ in range(self.r.randint(1, most)):
            self.emit("key " + self.r.choice(choices))

    def text_box(self, name):
        r = self.r
        text = r.choice(TEXTS + WORDS)
        self.emit(("set %s %s" if r.random() < 0.5 else "type %s %s") % (name, quoted(text)))
        if r.random() < 0.3:
            self.emit("key " + r.choice(["tab", "shift+tab"]))

    def combo_keys(self, name, editable):
        options = []
        if self.on("combo-keys"):
            options += MOVE_KEYS + (SIDE_KEYS if editable else [])
        if self.on("combo-alt-edit" if editable else "combo-alt"):
            options += ["alt+down", "alt+up"]
        self.emit("focus " + name)
        self.keys(options)

    # ------------------------------------------------------------ the frame
    def frame(self):
        r = self.r
        g = self.pick("frame")
        if g == "tab":
            self.tab = r.randint(1, 7)
            self.emit("tab %d" % self.tab)
        elif g == "ctrl+tab":
            if r.random() < 0.5:
                self.tab = self.tab % 7 + 1
                self.emit("key ctrl+tab")
            else:
                self.tab = (self.tab - 2) % 7 + 1
                self.emit("key ctrl+shift+tab")
        elif g == "tab key":
            self.keys(["tab", "tab", "shift+tab"])
        elif g == "dump":
            self.emit("dump")
        elif g == "apply":
            self.emit("click cmdApply")
        elif g == "help":
            self.emit("click cmdHelp")
        elif g == "escape":
            if r.random() < 0.2:
                self.emit("key escape")   # Cancel: the session ends
        elif g == "enter in a box":
            box = ENTER_BOXES[self.tab]
            if box and r.random() < 0.2:  # OK, the default button: the session ends
                self.emit("focus " + box, "key enter")
        elif g == "tab then arrow":
            self.tab = r.randint(1, 7)
            key = r.choice(SIDE_KEYS)
            self.emit("tab %d" % self.tab, "key " + key)
            self.tab = min(7, self.tab + 1) if key == "right" else max(1, self.tab - 1)
        elif g == "stray key":
            self.emit("key " + r.choice(["space", "space", "enter"] + MOVE_KEYS + SIDE_KEYS))
        elif g == "f1":
            self.emit("key f1")

    # ------------------------------------------------------------ the pages
    def behaviours(self):
        r = self.r
        g = self.pick("behaviours")
        if g == "check":
            self.emit("click " + r.choice(CHECKS))
        elif g == "space":
            # On check boxes that are never disabled: a disabled one does not
            # take the focus, and Space would go to whatever had it.
            self.emit("focus " + r.choice(STEADY_CHECKS), "key space")
        elif g == "option":
            self.emit("click " + r.choice(OPTIONS))
        elif g == "option arrows":
            self.emit("focus " + r.choice(OPTIONS))
            self.keys(["up", "down", "left", "right"])
        elif g == "drop-down list":
            self.emit("select cboOutput #%d" % r.randint(0, 2))
        elif g == "list keys":
            self.combo_keys("cboOutput", False)
        elif g == "dropped list keys":
            self.emit("focus cboOutput", "key alt+down")
            if self.on("combo-keys") and r.random() < 0.5:
                self.emit("key " + r.choice(["down", "up"]))
            self.emit("key " + r.choice(["enter", "escape"]))
        elif g == "angle":
            self.text_box("txtAngle")

    def attributes(self):
        r = self.r
        n = self.list_rows
        g = self.pick("attributes")
        if g == "name":
            self.text_box("txtAttrName")
        elif g == "type":
            self.emit("select cboType #%d" % r.randint(0, 4))
        elif g == "value":
            self.text_box("txtValue")
        elif g == "yes/no":
            self.emit("click " + r.choice(["optTrue", "optFalse"]))
        elif g == "add":
            self.emit("click cmdAttrAdd")
            self.list_most += 1
        elif g == "modify":
            self.emit("click cmdAttrModify")
        elif g == "remove":
            self.emit("click cmdDelete")
            self.list_rows -= 1
        elif n < 2:
            pass
        elif g == "row":
            self.emit("row %d" % r.randint(1, n))
        elif g in ("drag to a row", "drag on its row") and self.list_most > 8 and not self.on("drag-scrolled"):
            self.emit("drag %d end" % r.randint(1, n))
        elif g == "drag to a row":
            a, b = r.sample(range(1, n + 1), 2)
            self.emit("drag %d %d" % (a, b))
        elif g == "drag on its row":
            a = r.randint(1, n)
            self.emit("drag %d %d" % (a, a))
        elif g == "drag elsewhere":
            self.emit("drag %d %s" % (r.randint(1, n), r.choice(["end", "header", "lblDragProp", "txtAttrName",
                                                                 "cmdAttrAdd", "Frame1(1)", "tabSymBehavior"])))
        elif g == "drag to the form":
            self.emit("drag %d form" % r.randint(1, n))
        elif g == "alt+arrow":
            self.emit("row %d" % r.randint(1, n))
            self.keys(["alt+up", "alt+down"])
        elif g == "list keys":
            self.emit("row %d" % r.randint(1, n))
            self.keys(MOVE_KEYS + ["alt+up", "alt+down"])
        elif g == "copy and paste":
            self.emit("row %d" % r.randint(1, n))
            key = r.choice(["ctrl+c", "ctrl+shift+c", "ctrl+v", "text"])
            if key == "text":
                lines = []
                for _ in range(r.randint(1, 3)):
                    fields = [r.choice(WORDS), r.choice(TEXTS)]
                    if r.random() < 0.7:
                        fields.append(r.choice(PASTE_TYPES))
                    lines.append("\t".join(fields))
                self.emit(clipboard_line("\n".join(lines) + "\n"))
                self.list_most += len(lines)
                key = "ctrl+v"
            elif key == "ctrl+v":
                self.list_most += self.list_most
            self.emit("key " + key)

    def grid_keys(self):
        self.keys(MOVE_KEYS + SIDE_KEYS)

    def parameters(self):
        r = self.r
        g = self.pick("parameters")
        if g == "cell":
            self.emit("cell mfgSymParameters %d %d" % (r.randint(1, self.param_rows - 1), r.randint(0, 4)))
        elif g == "header cell":
            self.emit("cell mfgSymParameters 0 %d" % r.randint(0, 4))
        elif g == "grid keys":
            self.emit("cell mfgSymParameters %d %d" % (r.randint(1, self.param_rows - 1), r.randint(1, 4)))
            self.grid_keys()
        elif g == "select":
            self.emit("select cboSymParameter #%d" % r.randint(0, 3))
        elif g in ("set", "set an entry"):
            texts = PARAMETER_ENTRIES if g == "set an entry" else ["Span", "left", "x y", ""]
            self.emit("set cboSymParameter %s" % quoted(r.choice(texts)))
            if r.random() < 0.5:
                self.emit("key tab")
        elif g == "type":
            self.emit("type cboSymParameter %s" % quoted(r.choice(["Span", "Width", "Top", "h"])))
            if r.random() < 0.5:
                self.emit("key tab")
        elif g == "combo keys":
            self.combo_keys("cboSymParameter", True)
        elif g == "remove":
            self.emit("click cmdRemoveParameter")

    def standard_actions(self):
        self.pick("standard actions")
        self.text_box(self.r.choice(["txtOnDrop", "txtOnDoubleClick", "txtOnProperties"]))

    def custom_actions(self):
        r = self.r
        g = self.pick("custom actions")
        if g == "name":
            self.text_box("txtCustomActionName")
        elif g == "identifier":
            self.text_box("txtCustomAction")
        elif g == "add":
            self.emit("click cmdAdd")
        elif g == "modify":
            self.emit("click cmdModify")
        elif g == "remove":
            self.emit("click cmdRemove")
            self.actions_rows = max(2, self.actions_rows - 1)
        elif g == "header cell":
            self.emit("cell mfgCustomActions 0 %d" % r.randint(0, 2))
        elif g in ("cell", "grid keys"):
            self.emit("cell mfgCustomActions %d %d" % (r.randint(1, self.actions_rows - 1), r.randint(0, 2)))
            if g == "grid keys":
                self.grid_keys()
        elif g == "copy and paste":
            self.emit("cell mfgCustomActions %d %d" % (r.randint(1, self.actions_rows - 1), r.randint(1, 2)))
            key = r.choice(["ctrl+c", "ctrl+shift+c", "ctrl+v", "text"])
            if key == "text":
                lines = ["\t".join(r.choice(WORDS + [""]) for _ in range(r.choice([2, 2, 1, 3])))
                         for _ in range(r.randint(1, 3))]
                self.emit(clipboard_line("\n".join(lines) + "\n"))
                key = "ctrl+v"
            self.emit("key " + key)

    def icons(self):
        r = self.r
        g = self.pick("icons")
        if g == "option":
            option = r.choice(["optAutomaticIconGeneration", "optIconFromSheet", "optUseBitmap"])
            if r.random() < 0.7:
                self.emit("click " + option)
            else:
                self.emit("focus " + option, "key space")
        elif g == "small":
            self.text_box("txtSmallBitmap")
        elif g == "large":
            self.text_box("txtLargeBitmap")
        elif g == "browse":
            answer = "file " + r.choice(["Z:\\tmp\\small.bmp", "Z:\\tmp\\large.bmp"]) if r.random() < 0.7 else "file"
            self.emit(answer, "click " + r.choice(["cmdBitmapBrowse", "cmdLargeBitmapBrowse"]))

    def general(self):
        self.pick("general")
        self.text_box(self.r.choice(["txtHelpFile", "txtHelpContext"]))

    def script(self):
        r = self.r
        self.tab = r.randint(1, 7)
        self.emit("tab %d" % self.tab)
        while len(self.lines) < self.steps:
            if r.random() < 0.25:
                self.frame()
            else:
                getattr(self, PAGES[self.tab].replace(" ", "_"))()
        self.emit("dump")
        self.emit(r.choice(["click cmdOK"] * 3 + ["click cmdCancel", "close", "click cmdApply"]))
        return "\n".join(self.lines) + "\n"


def script_of(seed, kinds, steps):
    g = Generator(seed, kinds, steps)
    return g.script(), g.played


# ------------------------------------------------------------------ runners

def run(command, env, work, name):
    with open(os.path.join(work, name + ".stdout"), "wb") as out, open(os.path.join(work, name + ".stderr"), "wb") as err:
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=300).returncode


def play(work, symprops, symhost, prefix):
    """Both runners on work/script over a fresh copy of the symbol each;
    returns the first difference, or None."""
    results = {}
    for name in ("symprops", "symhost"):
        document = os.path.join(work, name + ".sym")
        shutil.copyfile(os.path.join(work, "document.sym"), document)
        log = os.path.join(work, name + ".log")
        registry = os.path.join(work, name + "-registry.json")
        for f in (log, registry):
            if os.path.exists(f):
                os.remove(f)
        args = ["run", document, "--script", os.path.join(work, "script"), "--log", log, "--registry", registry]
        env = dict(os.environ)
        if name == "symhost":
            args = ["wine", symhost] + ["Z:" + a if a.startswith("/") else a for a in args]
            env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="en_US.UTF-8")
        else:
            args = [symprops] + args
        status = run(args, env, work, name)
        lines = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []
        results[name] = (status, lines, open(document, "rb").read())
    (s1, l1, d1), (s2, l2, d2) = results["symprops"], results["symhost"]
    if s1 != s2:
        return "exit status: symprops %d, symhost %d" % (s1, s2)
    if s1 != 0:
        # A generated script always runs: a refused one is the generator's fault.
        return "both runners exit %d: %s" % (s1, open(os.path.join(work, "symprops.stderr"), encoding="utf-8",
                                                      errors="replace").read().strip()[:300])
    for i in range(max(len(l1), len(l2))):
        a = l1[i] if i < len(l1) else "(none)"
        b = l2[i] if i < len(l2) else "(none)"
        if a != b:
            return "log line %d:\n%s" % (i + 1, line_difference(a, b))
    if d1 != d2:
        return "documents differ (symprops.sym, symhost.sym)"
    return None


def line_difference(a, b):
    """Two log lines that differ: for two dumps, each control property
    that differs; otherwise both lines."""
    try:
        x, y = json.loads(a), json.loads(b)
    except ValueError:
        x = y = None
    if x and y and x.get("event") == y.get("event") == "dump" and x.get("line") == y.get("line"):
        out = []
        cx, cy = x.get("controls", {}), y.get("controls", {})
        for name in list(cx) + [n for n in cy if n not in cx]:
            px, py = cx.get(name, {}), cy.get(name, {})
            for key in list(px) + [k for k in py if k not in px]:
                if px.get(key) != py.get(key):
                    out.append("  dump of line %d, %s.%s: symprops %s, symhost %s" % (
                        x["line"], name, key, json.dumps(px.get(key)), json.dumps(py.get(key))))
        if x.get("clipboard") != y.get("clipboard"):
            out.append("  clipboard: symprops %s, symhost %s" % (json.dumps(x.get("clipboard")), json.dumps(y.get("clipboard"))))
        return "\n".join(out)
    return "  symprops %s\n  symhost  %s" % (a, b)


def minimise(work, symprops, symhost, prefix):
    """Drops chunks of the kept script while the runners still differ;
    leaves the shortest in DIR/minimal/script."""
    lines = open(os.path.join(work, "script"), encoding="utf-8").read().splitlines()
    trial = os.path.join(work, "minimal")
    os.makedirs(trial, exist_ok=True)
    shutil.copyfile(os.path.join(work, "document.sym"), os.path.join(trial, "document.sym"))

    def differs(candidate):
        with open(os.path.join(trial, "script"), "w", encoding="utf-8") as f:
            f.write("\n".join(candidate) + "\n")
        difference = play(trial, symprops, symhost, prefix)
        # A candidate both runners refuse (a row it no longer adds) is no difference.
        return None if difference and difference.startswith("both runners exit") else difference

    if not differs(lines):
        print("the runners agree")
        return 0
    chunk = max(1, len(lines) // 2)
    while True:
        i, removed = 0, False
        while i < len(lines):
            candidate = lines[:i] + lines[i + chunk:]
            if candidate and differs(candidate):
                lines, removed = candidate, True
            else:
                i += chunk
        if chunk == 1 and not removed:
            break
        chunk = max(1, chunk // 2)
    difference = differs(lines)
    print("\n".join(lines))
    print("-- " + (difference or "").replace("\n", "\n-- "))
    return 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", metavar="PREFIX")
    parser.add_argument("--seeds", default="1-40", help="A-B, or a comma-separated list")
    parser.add_argument("--steps", type=int, default=40)
    parser.add_argument("--gestures", default="", help="'all', or pending kinds to take in")
    parser.add_argument("--keep", metavar="DIR")
    parser.add_argument("--replay", metavar="DIR")
    parser.add_argument("--print", type=int, metavar="SEED")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--minimise", action="store_true", help="with --replay: the fewest lines that still differ")
    parser.add_argument("symprops", nargs="?")
    parser.add_argument("symhost", nargs="?")
    o = parser.parse_args()

    kinds = set(PENDING) if o.gestures == "all" else set(filter(None, o.gestures.split(",")))
    unknown = kinds - set(PENDING)
    if unknown:
        parser.error("unknown gestures: " + ", ".join(sorted(unknown)))
    if o.print is not None:
        sys.stdout.write(script_of(o.print, kinds, o.steps)[0])
        return 0
    if not (o.wine and o.symprops and o.symhost):
        parser.error("--wine PREFIX, SYMPROPS and SYMHOST are needed")
    symprops, symhost, prefix = (os.path.abspath(p) for p in (o.symprops, o.symhost, o.wine))
    for program in (symprops, symhost):
        if not os.path.isfile(program):
            print("sessions.py: %s is missing: build the native and the mingw trees first" % program, file=sys.stderr)
            return 2
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    # One server for every session: a process start then costs a fraction of a second.
    subprocess.run(["wineserver", "-p5"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    if o.replay:
        work = os.path.abspath(o.replay)
        if o.minimise:
            return minimise(work, symprops, symhost, prefix)
        difference = play(work, symprops, symhost, prefix)
        print(difference or "the runners agree")
        return 1 if difference else 0

    if "-" in o.seeds:
        a, b = o.seeds.split("-")
        seeds = range(int(a), int(b) + 1)
    else:
        seeds = [int(s) for s in o.seeds.split(",")]
    keep = os.path.abspath(o.keep) if o.keep else tempfile.mkdtemp(prefix="symprops-differential-")
    left_out = sorted(set(PENDING) - kinds)
    print("differential sessions: seeds %s, %d steps; left out: %s" % (o.seeds, o.steps, ", ".join(left_out) or "none"))
    differed = []
    unsteady = []
    played = set()
    for seed in seeds:
        work = os.path.join(keep, "seed-%d" % seed)
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
        shutil.copyfile(SYMBOL, os.path.join(work, "document.sym"))
        script, gestures = script_of(seed, kinds, o.steps)
        played |= gestures
        with open(os.path.join(work, "script"), "w", encoding="utf-8") as f:
            f.write(script)
        started = time.time()
        difference = play(work, symprops, symhost, prefix)
        if difference is not None:
            # Wine under a loaded machine now and then loses a session; a
            # difference that does not come again is printed, not judged.
            again = play(work, symprops, symhost, prefix)
            if again is None:
                unsteady.append("seed %d differed once, then agreed: %s" % (seed, difference.replace("\n", " ")))
                difference = None
        if o.verbose:
            print("seed %d: %.1f s, %s" % (seed, time.time() - started, "differs" if difference else "agrees"), flush=True)
        if difference is None:
            shutil.rmtree(work)
            continue
        replay = " ".join(shlex.quote(w) for w in [sys.executable, os.path.abspath(__file__), "--wine", prefix,
                                                    symprops, symhost, "--replay", work])
        with open(os.path.join(work, "replay"), "w", encoding="utf-8") as f:
            f.write(replay + "\n")
        with open(os.path.join(work, "difference"), "w", encoding="utf-8") as f:
            f.write(difference + "\n")
        differed.append(seed)
        print("seed %d differs: %s\n  kept in %s; replay: %s" % (seed, difference, work, replay))
    if not o.keep and not differed:
        shutil.rmtree(keep, ignore_errors=True)
    print("differential sessions: %d played, %d differ" % (len(seeds), len(differed)))
    for u in unsteady:
        print("  unsteady under Wine: " + u)
    # The seeds must reach every gesture of every page.
    missed = sorted(playable(kinds) - played)
    for page, gesture in missed:
        print("never played: %s on %s" % (gesture, page))
    return 1 if differed or missed else 0


if __name__ == "__main__":
    sys.exit(main())
