#!/usr/bin/env python3
"""Where a symhost.exe session's start and end go, under Wine.

    symhost-start.py [--runs N] PREFIX SYMHOST_EXE

Runs `wine cmd /c exit` (Wine's own start and end) and a session whose
script is only `close`, N times each, with one persistent wineserver for
all the runs, as the tests have it. symhost.exe says when it reaches each
stage (SYMHOST_TIMES); the table gives the median time of each stage from
the launch of wine, and what each stage took after the previous one. The
message hooks behind those lines slow the dialog a little, so the whole
start and end is also timed in runs without them. Needs
a display with a window manager: without one, Wine waits 2 s for the
dialog's window to be withdrawn.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DOCUMENT = os.path.join(HERE, "..", "tests", "scripts", "close-from-title-bar", "document.sym")


def run(command, env):
    # Standard error to a file: Wine's own processes (services, the
    # desktop) inherit it and would hold a pipe open long after the end.
    with tempfile.TemporaryFile(mode="w+") as err:
        start = time.time()
        status = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=err).returncode
        end = time.time()
        err.seek(0)
        text = err.read()
    if status != 0:
        sys.exit("%s: status %d: %s" % (command[1], status, text.strip()[:300]))
    stages = {}
    for line in text.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0] == "symhost-time":
            stages.setdefault(parts[1], float(parts[2]) - start)
    stages["exited"] = end - start
    return stages


def window_manager():
    """Whether the display has a window manager (an EWMH one says so on the
    root window); None when xprop cannot tell."""
    try:
        done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True)
    except OSError:
        return None
    return "window id" in done.stdout if done.returncode == 0 else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("prefix")
    parser.add_argument("symhost")
    options = parser.parse_args()
    prefix = os.path.abspath(options.prefix)
    subprocess.run(["sh", os.path.join(HERE, "..", "cmake", "run-under-wine.sh"), prefix], check=True)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", SYMHOST_TIMES="1")
    subprocess.run(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    work = tempfile.mkdtemp(prefix="symhost-start-")
    script = os.path.join(work, "close.script")
    with open(script, "w") as f:
        f.write("close\n")
    session = ["wine", os.path.abspath(options.symhost), "run", DOCUMENT, "--script", script,
               "--out", os.path.join(work, "out.sym"), "--log", os.path.join(work, "session.log")]
    try:
        plain, ours, quiet = [], [], []
        # The message hooks behind the stage lines cost a little themselves:
        # the whole session is timed without them too.
        unhooked = {k: v for k, v in env.items() if k != "SYMHOST_TIMES"}
        run(["wine", "cmd", "/c", "exit"], env)  # the desktop and the server up
        run(session, env)
        for _ in range(options.runs):
            plain.append(run(["wine", "cmd", "/c", "exit"], env)["exited"])
            quiet.append(run(session, unhooked)["exited"])
            ours.append(run(session, env))
    finally:
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
    print("symhost.exe under Wine, medians of %d runs (seconds from the launch of wine)" % options.runs)
    print("  %-22s %8s" % ("wine cmd /c exit", "%.3f" % statistics.median(plain)))
    previous = 0.0
    order = sorted(ours[0], key=lambda s: ours[0][s])
    for stage in order:
        at = statistics.median(r[stage] for r in ours if stage in r)
        print("  %-22s %8.3f  (+%.3f)" % (stage, at, at - previous))
        previous = at
    total = statistics.median(quiet)
    paint = statistics.median(r.get("first-paint", float("nan")) for r in ours)
    if window_manager() is False:
        print("  (no window manager on this display: Wine waits 2 s for the dialog's window to be withdrawn)")
    print("  start and end %.3f s without the stage lines (target 1 s), first paint %.3f s (target 1 s)" % (total, paint))


if __name__ == "__main__":
    sys.exit(main())
