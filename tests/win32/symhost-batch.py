#!/usr/bin/env python3
"""Batches through symhost.exe under Wine and through the native runner.

    symhost-batch.py PREFIX SYMHOST_EXE SYMPROPS EXAMPLES

Each case lays out a fresh folder and runs the same batch with both runners
(Unix paths): the exit status, the lines on standard output and what is left
of each document must agree, and each case's own expectation hold: one file
named twice (by another spelling or a hard link) refused before anything
runs, a document of two names refused and kept, and folder entries that are
not regular files each a refused line."""

import os
import shutil
import subprocess
import sys
import tempfile


def main():
    prefix, symhost, symprops, examples = sys.argv[1:5]
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    door = os.path.join(examples, "Door.sym")
    script = os.path.join(examples, "Door.script")
    original = open(door, "rb").read()

    def lay_out(root):
        library = os.path.join(root, "lib")
        os.makedirs(library)
        for name in ("a.sym", "b.sym"):
            shutil.copyfile(door, os.path.join(library, name))
        return library

    def twice(root, library):
        return [os.path.join(library, "a.sym"), os.path.join(library, ".", "a.sym")]

    def hard(root, library):
        os.link(os.path.join(library, "a.sym"), os.path.join(root, "hard.sym"))
        return [os.path.join(library, "a.sym"), os.path.join(root, "hard.sym")]

    def two_names(root, library):
        os.link(os.path.join(library, "a.sym"), os.path.join(root, "other-name"))
        return [library]

    def entries(root, library):
        os.mkfifo(os.path.join(library, "fifo.sym"))
        os.mkdir(os.path.join(library, "folder.sym"))
        return [library]

    cases = [
        ("one file twice", twice, 2, "are one file: a batch names each document once"),
        ("a file and its hard link", hard, 2, "are one file"),
        ("a document of two names", two_names, 2, "a.sym: cannot be written (the file has 2 names (hard links)"),
        ("entries that are not documents", entries, 2, "fifo.sym: cannot be read (not a regular file)"),
    ]
    failures = 0
    for name, setup, status, message in cases:
        outcomes = []
        for runner in ("native", "wine"):
            root = tempfile.mkdtemp(prefix="symhost-batch-")
            try:
                library = lay_out(root)
                documents = setup(root, library)
                command = ([symprops] if runner == "native" else ["wine", symhost]) + ["run"] + documents + ["--script", script]
                done = subprocess.run(command, capture_output=True, env=env, timeout=600)
                text = done.stdout.decode(errors="replace") + done.stderr.decode(errors="replace")
                # Printed paths name this round's folder: the same for both once it is taken out.
                text = text.replace(root, "ROOT")
                lines = sorted(line for line in text.splitlines() if line.startswith(("ROOT", "2 documents", "4 documents")))
                kept = open(os.path.join(library, "a.sym"), "rb").read() == original
                outcomes.append((done.returncode, lines, kept))
            finally:
                shutil.rmtree(root)
        native, wine = outcomes
        ok = native == wine and native[0] == status and any(message in line for line in native[1])
        failures += not ok
        print("%s %s" % ("PASS" if ok else "FAIL", name))
        if not ok:
            print("  native: %r\n  wine:   %r" % (native, wine))
    print("symhost batches: %d cases, %d failed" % (len(cases), failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
