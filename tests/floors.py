#!/usr/bin/env python3
"""The folders stand in floors: a file may include its own floor and the ones
below, never one above, and no two folders include each other, however far
round. The README's layout table lists the same floors in the same order.

    floors.py SOURCE_DIR
"""
import os
import re
import sys

# Lowest first. A folder of the tree that holds C++ or resource scripts and
# is not here fails the check: give it its floor.
FLOORS = [
    ["base", "resources"],
    ["platform"],
    ["platform/portable", "platform/win32"],
    ["forms"],
    ["ground"],
    ["services", "session", "dispatch"],
    ["behaviors", "attributes", "parameters", "actions", "icons_general"],
    ["command"],
    ["view"],
    ["addin/driver"],
    ["addin"],
    ["host", "host/win32"],
    ["runner", "runner/win32", "tools/symprops"],
]
# Whole trees above everything: they may include any floor.
ON_TOP = ["tests", "bench", "fuzz", "glyphwork"]
SKIP = {"build", ".git", ".ci", "examples", "docs", "cmake"}
SOURCES = (".cpp", ".h", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def floor_of(folder, floors):
    if folder in floors:
        return floors[folder]
    for top in ON_TOP:
        if folder == top or folder.startswith(top + "/"):
            return len(FLOORS)
    return None


def include_edges(root):
    """(including file, its folder, included folder) for every quoted
    include that names a file of the tree."""
    for parent, dirs, files in os.walk(root):
        rel = os.path.relpath(parent, root).replace(os.sep, "/")
        rel = "" if rel == "." else rel
        dirs[:] = sorted(d for d in dirs if not (rel == "" and d in SKIP) and d != "__pycache__")
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(parent, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                for base in (root, parent):  # from the top, else beside the file
                    full = os.path.normpath(os.path.join(base, target))
                    if os.path.isfile(full):
                        to = os.path.relpath(os.path.dirname(full), root).replace(os.sep, "/")
                        yield f"{rel}/{name}".lstrip("/"), rel, ("" if to == "." else to)
                        break


def readme_floors(root):
    """The first cells of the first table under the README's "## Layout":
    the folders named in backquotes, row by row."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        text = f.read()
    section = re.search(r"^## Layout\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not section:
        return None
    rows = []
    for line in section.group(1).splitlines():
        if not line.startswith("|"):
            if rows:
                break
            continue
        if set(line) <= set("|-: "):
            continue
        cell = line.split("|")[1]
        folders = [f.rstrip("/") for f in re.findall(r"`([^`]+)`", cell)]
        if folders:
            rows.append(folders)
    return rows


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    floors = {folder: level for level, row in enumerate(FLOORS) for folder in row}
    problems = []
    graph = {}
    unknown = set()
    for path, source, target in include_edges(root):
        if source == target:
            continue
        here, there = floor_of(source, floors), floor_of(target, floors)
        for folder, level in ((source, here), (target, there)):
            if level is None and folder not in unknown:
                unknown.add(folder)
                problems.append(f"{folder or '.'}/: a folder of no floor (give it one in tests/floors.py)")
        if here is None or there is None:
            continue
        if there > here:
            problems.append(f"{path}: includes {target}/, a floor above {source}/")
        graph.setdefault(source, set()).add(target)

    # A cycle of folders, found by a depth-first walk.
    state = {}

    def walk(folder, trail):
        state[folder] = "open"
        for nxt in sorted(graph.get(folder, ())):
            if state.get(nxt) == "open":
                cycle = trail[trail.index(nxt):] + [nxt]
                problems.append("folders include each other: " + " -> ".join(f + "/" for f in cycle))
            elif nxt not in state:
                walk(nxt, trail + [nxt])
        state[folder] = "done"

    for folder in sorted(graph):
        if folder not in state:
            walk(folder, [folder])

    rows = readme_floors(root)
    if rows is None:
        problems.append("README.md: no '## Layout' section")
    elif [sorted(r) for r in rows] != [sorted(r) for r in reversed(FLOORS)]:
        problems.append("README.md: the layout table does not list the floors of tests/floors.py, top floor first:\n  "
                        + "\n  ".join(", ".join(r) for r in reversed(FLOORS)))

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print(f"{len(floors)} folders on {len(FLOORS)} floors; no include goes up, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
