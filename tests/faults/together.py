#!/usr/bin/env python3
"""Sessions at the same time must not disturb each other.

    together.py [--wine PREFIX] [--sessions N] RUNNER CASES_DIR CASE

Starts N sessions of one scripted case at once, each in a folder of its
own, and checks that every one ends with status 0 and gives the case's
expected log and document (the summary's count of host calls only where
the case holds counts-host-calls, as tests/support/CaseCheck.cpp judges it). Under Wine they share one prefix, so one
registry: registration, the class's creation by its programmatic
identifier and the registry file's keys. The paths are given as Unix
paths, which begin with '/' and must not be taken for options.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sweep import Runner, read  # noqa: E402


def judged(lines, counts_calls):
    """The log lines as a case judges them: without the summary's count of
    host calls unless the case is about calls."""
    if not counts_calls:
        for line in lines:
            if line.get("event") == "summary":
                line.pop("hostCalls", None)
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", metavar="PREFIX")
    parser.add_argument("--sessions", type=int, default=6)
    parser.add_argument("runner")
    parser.add_argument("cases")
    parser.add_argument("case")
    options = parser.parse_args()
    # Unix paths under Wine too: a path that begins with '/' is a path, never an option.
    runner = Runner(os.path.abspath(options.runner), options.wine and os.path.abspath(options.wine), unix_paths=True)
    case = os.path.join(os.path.abspath(options.cases), options.case)
    counts_calls = os.path.exists(os.path.join(case, "counts-host-calls"))
    expected_log = judged([json.loads(l) for l in read(os.path.join(case, "expected.log")).splitlines() if l.strip()],
                          counts_calls)
    expected_sym = os.path.join(case, "expected.sym")
    expected_document = json.loads(read(expected_sym)) if os.path.exists(expected_sym) else None

    root = tempfile.mkdtemp(prefix="symprops-concurrent-")
    problems = []
    try:
        def one(n):
            return n, runner.run(case, os.path.join(root, str(n)), [])

        with concurrent.futures.ThreadPoolExecutor(max_workers=options.sessions) as pool:
            for n, (status, lines, document, stderr) in pool.map(one, range(options.sessions)):
                if status != 0:
                    problems.append("session %d: status %d: %s" % (n, status, stderr.strip()[:300]))
                elif judged(lines, counts_calls) != expected_log:
                    problems.append("session %d: the log differs from expected.log" % n)
                elif expected_document is not None and json.loads(document) != expected_document:
                    problems.append("session %d: the document is not expected.sym" % n)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    print("%d sessions of %s at once, %d problems" % (options.sessions, options.case, len(problems)))
    for p in problems:
        print("  " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
