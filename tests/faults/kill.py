#!/usr/bin/env python3
"""Kills batches at random moments and judges what they leave.

    kill.py RUNNER EXAMPLES [--rounds N] [--documents N] [--seed N]

Each round copies the example document N times into a fresh folder and runs
the example script over it with `--log`, in place or with `--out`, and kills
the runner (SIGKILL) at a random moment of its run. Afterwards every document
is either as it was or as a lone session leaves it, every output and log under
its final name is whole (that session's document or log), and whatever else
is in the folders is a temporary file that nobody takes for a document or a
log: hidden, and ending in neither .sym nor .log. Prints the number of rounds
and of sessions that were cut, done or not started."""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("runner")
    parser.add_argument("examples")
    parser.add_argument("--rounds", type=int, default=12)
    parser.add_argument("--documents", type=int, default=60)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    original = read(os.path.join(args.examples, "Door.sym"))
    script = os.path.join(args.examples, "Door.script")
    failures = []

    with tempfile.TemporaryDirectory(prefix="symprops-kill-") as work:
        # What one whole session gives.
        alone = os.path.join(work, "alone.sym")
        shutil.copyfile(os.path.join(args.examples, "Door.sym"), alone)
        solo = subprocess.run([args.runner, "run", alone, "--script", script], capture_output=True)
        if solo.returncode != 0:
            sys.exit("the lone session failed: " + solo.stderr.decode(errors="replace"))
        expected_document, expected_log = read(alone), solo.stdout
        if expected_document == original:
            sys.exit("the example script changes nothing: the test would prove nothing")

        duration = None
        counts = {"whole": 0, "untouched": 0, "temporary": 0}
        for round_ in range(args.rounds):
            folder = os.path.join(work, "round%d" % round_)
            library, out, logs = (os.path.join(folder, name) for name in ("library", "out", "logs"))
            os.makedirs(library)
            for i in range(args.documents):
                with open(os.path.join(library, "d%03d.sym" % i), "wb") as f:
                    f.write(original)
            in_place = round_ % 2 == 0
            command = [args.runner, "run", library, "--script", script, "--log", logs]
            if not in_place:
                command += ["--out", out]
            started = time.monotonic()
            process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if duration is None:
                process.wait()  # the first round runs whole: it sets the range of moments
                duration = time.monotonic() - started
            else:
                time.sleep(rng.uniform(0, duration * 1.1))
                process.send_signal(signal.SIGKILL)
                process.wait()

            def judge(path, name, allowed):
                content = read(path)
                if content not in allowed:
                    failures.append("round %d: %s is not whole (%d bytes)" % (round_, path, len(content)))
                if name.endswith(".sym"):
                    counts["whole" if content != original else "untouched"] += 1

            # In place a document is as it was or as the session leaves it; with --out it is never touched.
            for place, allowed, final in ((library, (original, expected_document) if in_place else (original,), ".sym"),
                                          (out, (expected_document,), ".sym"), (logs, (expected_log,), ".log")):
                if not os.path.isdir(place):
                    continue
                for name in sorted(os.listdir(place)):
                    path = os.path.join(place, name)
                    if name.endswith(final) and not name.startswith("."):
                        judge(path, name, allowed)
                    elif name.startswith(".") and not name.endswith((".sym", ".log")):
                        counts["temporary"] += 1  # a temporary file the kill left
                    else:
                        failures.append("round %d: %s: neither an output nor a temporary file" % (round_, path))

    for failure in failures[:20]:
        print(failure)
    print("%d rounds (seed %d): %d documents saved, %d as they were, %d temporary files left by kills, %d faults"
          % (args.rounds, seed, counts["whole"], counts["untouched"], counts["temporary"], len(failures)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
