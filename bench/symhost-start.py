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

Nearly every call a window makes under Wine is a request to the wineserver
over a pipe, so a session costs thousands of round trips between two
processes. Where waking a process on another CPU is slow (a virtual machine
whose idle CPUs halt), that is most of a session: the table is made twice,
as the machine places the processes and with Wine's server and every
process on one CPU, beside the time of one such round trip either way.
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


def round_trip(cpus):
    """Microseconds of one pipe round trip between two processes on those CPUs."""
    a_read, a_write = os.pipe()
    b_read, b_write = os.pipe()
    count = 5000
    child = os.fork()
    if child == 0:
        os.sched_setaffinity(0, {cpus[-1]})
        for _ in range(count + 1):
            os.write(b_write, os.read(a_read, 1))
        os._exit(0)
    saved = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpus[0]})
    os.write(a_write, b"x")
    os.read(b_read, 1)  # the child is up
    start = time.perf_counter()
    for _ in range(count):
        os.write(a_write, b"x")
        os.read(b_read, 1)
    elapsed = time.perf_counter() - start
    os.sched_setaffinity(0, saved)
    os.waitpid(child, 0)
    for fd in (a_read, a_write, b_read, b_write):
        os.close(fd)
    return elapsed / count * 1e6


def measure(options, prefix, session_args, cpu):
    """The runs of one table; with `cpu`, the server and every process on it."""
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", SYMHOST_TIMES="1")
    saved = os.sched_getaffinity(0) if cpu is not None else None
    if cpu is not None:
        os.sched_setaffinity(0, {cpu})  # inherited by the server and each wine process
    subprocess.run(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=False)
    session = ["wine", os.path.abspath(options.symhost)] + session_args
    plain, ours, quiet = [], [], []
    try:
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
        # The next table starts its own server, where it places it.
        subprocess.run(["wineserver", "-k"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        subprocess.run(["wineserver", "-w"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)
        if saved is not None:
            os.sched_setaffinity(0, saved)
    return plain, ours, quiet


def report(title, runs, plain, ours, quiet):
    print("symhost.exe under Wine, %s, medians of %d runs (seconds from the launch of wine)" % (title, runs))
    print("  %-22s %8s" % ("wine cmd /c exit", "%.3f" % statistics.median(plain)))
    previous = 0.0
    order = sorted(ours[0], key=lambda s: ours[0][s])
    for stage in order:
        at = statistics.median(r[stage] for r in ours if stage in r)
        print("  %-22s %8.3f  (+%.3f)" % (stage, at, at - previous))
        previous = at
    total = statistics.median(quiet)
    paint = statistics.median(r.get("first-paint", float("nan")) for r in ours)
    print("  start and end %.3f s without the stage lines (target 1 s), first paint %.3f s (target 1 s)" % (total, paint))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("prefix")
    parser.add_argument("symhost")
    options = parser.parse_args()
    prefix = os.path.abspath(options.prefix)
    subprocess.run(["sh", os.path.join(HERE, "..", "cmake", "run-under-wine.sh"), prefix], check=True)
    work = tempfile.mkdtemp(prefix="symhost-start-")
    script = os.path.join(work, "close.script")
    with open(script, "w") as f:
        f.write("close\n")
    session_args = ["run", DOCUMENT, "--script", script,
                    "--out", os.path.join(work, "out.sym"), "--log", os.path.join(work, "session.log")]
    cpus = sorted(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else []
    tables = [("as the machine places its processes", None)]
    if len(cpus) > 1:
        tables.append(("every process on CPU %d" % cpus[-1], cpus[-1]))
    for title, cpu in tables:
        report(title, options.runs, *measure(options, prefix, session_args, cpu))
    if window_manager() is False:
        print("  (no window manager on this display: Wine waits 2 s for the dialog's window to be withdrawn)")
    if len(cpus) > 1:
        print("  a pipe round trip between two processes: %.1f us on two CPUs, %.1f us on one"
              % (round_trip([cpus[0], cpus[-1]]), round_trip([cpus[-1]])))


if __name__ == "__main__":
    sys.exit(main())
