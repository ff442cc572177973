#!/usr/bin/env python3
"""The fault sweep: every scripted case of tests/scripts, once per host
member call of its session, with that call failing (--fail-at k).

    sweep.py [--wine PREFIX] [--jobs N] [--every N] [--seed S]
             [--pairs N] [--pair-sample N] RUNNER CASES_DIR [CASE...]

RUNNER is symprops (or, with --wine, symhost.exe run under Wine in PREFIX).
The call fails with FAILURE (below). For each case that runs a session (no `status` file, or status 0) the case
runs once as it stands, to learn its number of host calls and the document
it gives, then once for every call k from 1 to that number. Each run must:

- end with status 0 and a closing summary (no crash, no escaped failure);
- report the injected failure exactly once, under an identifying text;
- leave the document either as it was or completely applied: every part
  of a saved document (each attribute, each member of the definition) is
  either the input's or what the whole session gives, never a write-back
  cut in the middle; and the summary's `written` says what happened. When
  the log's `notSaved` says an earlier state was kept (the last completed
  Apply's, or the document as read), every part is instead the input's or
  that of one state the clean session passes through: what it leaves when
  its script stops before one of its lines.

Then pairs: two calls failing in one session (--fail-at k1,k2). From the
runs above, each stretch of consecutive calls that one read or write-back
procedure reported is an invocation of it; for each such procedure the
longest stretches (PAIR_STRETCHES, over all cases) fail at their first,
middle and last call, and a second call fails right after (where the
page's recovery runs) and at points spread over the rest of the session
(the next Apply). The same rules hold: each failure the session reached
is reported exactly once, and every part of a saved document is either
the input's or what the whole session gives.

--every N sweeps every Nth call only. With --seed S each case starts at a
call of its own (drawn from S and the case's name) and its last call is
always swept, so that between them the cases still fail the calls at every
place of the procedures they share; and the pairs are a sample drawn from
S (every Nth of them by --pair-sample otherwise). The seed is printed: the
same seed gives the same runs.

Prints the number of runs and every broken rule; exits 1 if there was one.
Under Wine, a run that ends with a status other than 0 or 2 (seen once, on
a loaded machine, with nothing on standard error) is run once more and
judged by the second run; both are printed.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading

# The failure injected: "the remote procedure call failed", which no
# procedure expects (E_FAIL is the host's answer for an absent standard
# action, and is taken as that).
FAILURE = "800706BE"

# The Unix locale that gives a Wine process the user locale LCID, by each
# spelling of the LCID.
UNIX_LOCALES = {spelling: unix + ".UTF-8"
                for lcid, unix in [(1033, "en_US"), (2057, "en_GB"), (1031, "de_DE"), (1036, "fr_FR"), (1041, "ja_JP"), (1028, "zh_TW"), (1042, "ko_KR"), (2052, "zh_CN"), (3076, "zh_HK"), (4100, "zh_SG"), (1049, "ru_RU"), (1040, "it_IT"), (3082, "es_ES"), (1043, "nl_NL"), (1045, "pl_PL"), (1046, "pt_BR"), (1053, "sv_SE"), (1055, "tr_TR"), (1029, "cs_CZ")]
                for spelling in (str(lcid), "0x%x" % lcid, "0x%04x" % lcid)}


def read(path, binary=False):
    with open(path, "rb" if binary else "r", **({} if binary else {"encoding": "utf-8"})) as f:
        return f.read()


def case_args(case):
    path = os.path.join(case, "args")
    return read(path).split() if os.path.exists(path) else []


def runs_a_session(case):
    status = os.path.join(case, "status")
    return not os.path.exists(status) or read(status).strip() == "0"


class Runner:
    def __init__(self, program, wine_prefix, unix_paths=False):
        self.program = program
        self.wine = wine_prefix
        self.unix_paths = unix_paths
        if wine_prefix:
            # One server for every run: a process start then costs a fraction
            # of a second. It ends by itself a few seconds after the last one.
            env = dict(os.environ, WINEPREFIX=wine_prefix, WINEDEBUG="-all")
            subprocess.run(["wineserver", "-p5"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def path(self, p):
        return "Z:" + p if self.wine and not self.unix_paths else p

    def run(self, case, work, extra, script=None):
        """One session of case in the folder work (with another script when
        given); returns (status, log lines, document bytes)."""
        os.makedirs(work, exist_ok=True)
        document = next(n for n in sorted(os.listdir(case)) if n.startswith("document."))
        shutil.copyfile(os.path.join(case, document), os.path.join(work, document))
        registry = os.path.join(work, "registry.json")
        if os.path.exists(registry):
            os.remove(registry)
        if os.path.exists(os.path.join(case, "registry.json")):
            shutil.copyfile(os.path.join(case, "registry.json"), registry)
        log = os.path.join(work, "log")
        args = ["run", self.path(os.path.join(work, document)), "--registry", self.path(registry),
                "--log", self.path(log)]
        if script:
            args += ["--script", self.path(script)]
        elif os.path.exists(os.path.join(case, "script")):
            args += ["--script", self.path(os.path.join(case, "script"))]
        args += case_args(case) + extra
        env = dict(os.environ)
        if self.wine:
            locale = "0x0409"
            given = case_args(case)
            for i, word in enumerate(given[:-1]):
                if word == "--locale":
                    locale = given[i + 1]
            env.update(WINEPREFIX=self.wine, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                       LC_ALL=UNIX_LOCALES.get(locale.lower(), "en_US.UTF-8"))
            command = ["wine", self.program] + args
        else:
            command = [self.program] + args
        # Files, not pipes: the Wine services a session starts keep a pipe
        # open for seconds after the session has ended.
        with open(os.path.join(work, "stdout"), "wb") as out, open(os.path.join(work, "stderr"), "wb") as err:
            done = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=300)
        done.stderr = read(os.path.join(work, "stderr"), binary=True)
        lines = []
        if os.path.exists(log):
            for line in read(log).splitlines():
                if line.strip():
                    lines.append(json.loads(line))
        return done.returncode, lines, read(os.path.join(work, document), binary=True), done.stderr.decode("utf-8", "replace")


def summary(lines):
    return lines[-1] if lines and lines[-1].get("event") == "summary" else None


# The procedures that read the symbol into the pages or write it back: a
# failure in one of them must never leave a mix saved. (A failure elsewhere,
# say of the resource library, changes what the session does, and a
# complete but different result is right.) A new page adds its own here.
READ_AND_WRITE_BACK = (
    "ReadSymbolBehaviors", "ReadHonorLayerDisplay", "ReadHelpContext", "ReadCustomProperties",
    "InitializeParametersGrid", "InitializeArraySize", "InitializeDimsAndVars", "InitializeSymDefParams",
    "PopulateGrid", "PopulateStandardActions", "PopulateCustomActionsGrid",
    "cmdApply_Click", "cmdOK_Click", "CreateStandardActions", "CreateCustomActions", "AddHelpContext",
    "ApplySymbolParameters", "ApplyIconProperties", "WriteHonorLayerDisplay", "ApplyPendingDeletions",
    "WriteCustomProperties()", "SetSymbolBehaviors()",
)

# Faults of a page that the sweep shows and that are not mended yet, by case
# and the procedure that reported the injected failure, with why. Listed at
# every run, never dropped silently.
KNOWN = {}

# Pairs: the longest stretches taken for each procedure, and where the
# second failure goes after the first.
PAIR_STRETCHES = 2
PAIR_NEXT = (1, 2, 3, 5)
PAIR_SPREAD = 4


def stretches(procedures_by_call):
    """(procedure, first call, last call) for each run of consecutive calls
    (of those swept) whose failure one read or write-back procedure
    reported."""
    out = []
    previous = None
    for k in sorted(procedures_by_call):
        before, previous = previous, k
        names = procedures_by_call[k]
        name = names[0] if len(names) == 1 else None
        if name is None or not any(name.strip().endswith(n.strip()) for n in READ_AND_WRITE_BACK):
            continue
        if out and out[-1][0] == name and out[-1][2] == before:
            out[-1][2] = k
        else:
            out.append([name, k, k])
    return [tuple(s) for s in out]


def pairs_for(first, last, calls_after):
    """The pairs of one stretch from first to last: calls_after(k1) is the
    number of host calls of the session with k1 failing alone."""
    out = []
    for k1 in sorted({first, (first + last) // 2, last}):
        total = calls_after(k1)
        seconds = {k1 + d for d in PAIR_NEXT}
        rest = total - (k1 + max(PAIR_NEXT))
        if rest > 0:
            seconds |= {k1 + max(PAIR_NEXT) + rest * (i + 1) // PAIR_SPREAD for i in range(PAIR_SPREAD)}
        out += [(k1, k2) for k2 in sorted(seconds) if k2 <= total]
    return out

DEFINITION_DEFAULTS = {"allowRotationByRelationships": False, "honorLayerDisplay": False, "helpFile": "",
                       "helpContext": 0, "automaticIcon": True, "iconBitmaps": None, "iconFromSheet": False,
                       "standardActions": {}, "customActions": None, "symbolParameters": None, "attributeSets": {}}


def fields(document):
    """The document's parts one by one: each attribute (by name, every
    occurrence), each member of the symbol definition (each standard action
    by kind), the dimensions and the variables."""
    d = json.loads(document)
    out = {}
    for a in d.get("attributes") or []:
        out.setdefault("attribute " + a["name"], []).append([a.get("type"), a.get("value")])
    definition = d.get("symbolDefinition")
    if definition is not None:
        for key, default in DEFINITION_DEFAULTS.items():
            value = definition.get(key, default)
            if key == "standardActions":
                for kind, prog_id in (value or {}).items():
                    out["standard action " + kind] = prog_id
            else:
                out[key] = value
    out["dimensions"] = d.get("dimensions")
    out["variables"] = d.get("variables")
    return out


def mixed_fields(original, clean, saved):
    """The parts of saved that are neither as the input had them nor as the
    whole session left them: a write-back cut in the middle."""
    a, b, c = fields(original), fields(clean), fields(saved)
    return sorted(k for k in set(a) | set(b) | set(c) if c.get(k) != a.get(k) and c.get(k) != b.get(k))


def reports_of(lines, k):
    """The log lines that report the injected failure of call k: handed to
    the reporter, or, when the reporter's own call was the one that failed,
    to the log in its place with the failure it carried."""
    marker = "Injected failure of host call %d " % k
    reports = [l for l in lines if l.get("event") == "report" and marker in l.get("description", "")]
    # (With two failures, one line may carry both: the failure and the
    # reporter's own.)
    reports += [l for l in lines if l.get("event") == "unreported" and
                (marker in l.get("description", "") or marker in l.get("reporter", {}).get("description", ""))]
    return reports


def whole_states(runner, case, work):
    """The documents the clean session leaves when its script stops before
    each of its actions: the states it passes through whole."""
    path = os.path.join(case, "script")
    script = read(path).splitlines(keepends=True) if os.path.exists(path) else []
    states = []
    for i, line in enumerate(script):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        os.makedirs(work, exist_ok=True)
        prefix = os.path.join(work, "prefix-script")
        with open(prefix, "w", encoding="utf-8") as f:
            f.write("".join(script[:i]))
        status, _, document, _ = runner.run(case, os.path.join(work, "prefix"), [], script=prefix)
        if status == 0:
            states.append(document)
    shutil.rmtree(work, ignore_errors=True)
    return states


def kept_an_earlier_state(lines):
    return any(l.get("event") == "notSaved" and l.get("kept") in ("lastCompletedApply", "asRead") for l in lines)


def check_run(case, ks, status, lines, document, stderr, original, clean_document, states=None):
    """ks: the call made to fail, or a list of them; a call the session did
    not reach is reported nowhere."""
    ks = [ks] if isinstance(ks, int) else list(ks)
    problems = []
    if status != 0:
        problems.append("status %d: %s" % (status, stderr.strip()[:300]))
        return problems
    last = summary(lines)
    if last is None:
        return ["no closing summary"]
    reports = []
    for k in ks:
        found = reports_of(lines, k)
        expected = 1 if k <= int(last.get("hostCalls", 0)) else 0
        if len(found) != expected:
            problems.append("the injected failure%s is reported %d times" %
                            (" of call %d" % k if len(ks) > 1 else "", len(found)))
        reports += found
    for r in reports:
        if not r.get("procedure"):
            problems.append("reported without an identifying text")
    written = document != original
    if written != bool(last.get("written")):
        problems.append("summary says written=%s, but the document %s" %
                        (last.get("written"), "changed" if written else "did not change"))
    in_read_or_write = any(r.get("procedure", "").strip().endswith(name.strip()) for r in reports for name in READ_AND_WRITE_BACK)
    if written and in_read_or_write and clean_document is not None and document != clean_document:
        mixed = mixed_fields(original, clean_document, document)
        if mixed and states and kept_an_earlier_state(lines) and any(
                not mixed_fields(original, state, document) for state in states()):
            mixed = []
        if mixed:
            problems.append("saved a mix of the input and the session's result: " + ", ".join(mixed))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", metavar="PREFIX")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    # Every Nth call only (1, 1 + N, ...), where a run is slow (a Wine
    # session shows real windows).
    parser.add_argument("--every", type=int, default=1)
    # Pairs: the longest stretches taken for each procedure (0: no pairs),
    # and every Nth of the pairs they give only.
    parser.add_argument("--pairs", type=int, default=PAIR_STRETCHES)
    parser.add_argument("--pair-sample", type=int, default=1)
    parser.add_argument("--seed", type=int)
    parser.add_argument("runner")
    parser.add_argument("cases")
    parser.add_argument("names", nargs="*")
    options = parser.parse_args()
    runner = Runner(os.path.abspath(options.runner), options.wine and os.path.abspath(options.wine))
    cases_dir = os.path.abspath(options.cases)
    names = options.names or sorted(n for n in os.listdir(cases_dir) if os.path.isdir(os.path.join(cases_dir, n)))
    jobs = 1 if options.wine else max(1, options.jobs)  # under Wine the sessions take turns anyway

    root = tempfile.mkdtemp(prefix="symprops-sweep-")
    runs = 0
    failures = []
    known = []
    unsteady = []
    pair_stretches = {}  # procedure: [(length, case, stretch, calls by call)]
    pair_runs = 0
    states_lock = threading.Lock()
    states_found = {}

    def states():
        # The states the clean session of the case being swept passes
        # through: made once a case, and only when a run kept an earlier state.
        with states_lock:
            if name not in states_found:
                states_found[name] = whole_states(runner, case, os.path.join(root, name, "states"))
            return states_found[name]

    try:
        for name in names:
            case = os.path.join(cases_dir, name)
            if not runs_a_session(case):
                continue
            # The case as it stands, without its own --fail-at.
            args = case_args(case)
            if "--fail-at" in args:
                continue  # it sweeps itself: its own failure would be counted twice
            status, lines, document, stderr = runner.run(case, os.path.join(root, name, "clean"), [])
            runs += 1
            original = read(os.path.join(case, next(n for n in sorted(os.listdir(case)) if n.startswith("document."))), True)
            last = summary(lines)
            if status != 0 or last is None:
                failures.append("%s: the session itself fails (status %d): %s" % (name, status, stderr.strip()[:300]))
                continue
            calls = int(last["hostCalls"])

            def one(k):
                ks = [k] if isinstance(k, int) else list(k)
                fail_at = ",".join("%d:%s" % (x, FAILURE) for x in ks)
                label = "+".join(str(x) for x in ks)
                work = os.path.join(root, name, label)
                status, lines, document, stderr = runner.run(case, work, ["--fail-at", fail_at])
                shutil.rmtree(work, ignore_errors=True)
                if options.wine and status not in (0, 2):
                    # Wine itself, not the session, now and then ends a run
                    # under a loaded machine: run once more, and say so.
                    first = "status %d, %s, last log line %s" % (
                        status, "standard error: " + stderr.strip()[:200] if stderr.strip() else "nothing on standard error",
                        json.dumps(lines[-1])[:200] if lines else "none")
                    status, lines, document, stderr = runner.run(case, work, ["--fail-at", fail_at])
                    shutil.rmtree(work, ignore_errors=True)
                    unsteady.append("%s --fail-at %s: %s; run again: status %d" % (name, fail_at, first, status))
                problems_by[k] = [l.get("procedure", "") for x in ks for l in reports_of(lines, x)]
                last = summary(lines)
                calls_by[k] = int(last["hostCalls"]) if last else 0
                return k, check_run(case, ks, status, lines, document, stderr, original, document_clean, states)

            def judge(results):
                nonlocal runs
                for k, problems in results:
                    runs += 1
                    label = k if isinstance(k, int) else ",".join(str(x) for x in k)
                    why = next((w for (n, p), w in KNOWN.items() if n == name and any(p in x for x in problems_by[k])), None)
                    if problems and why:
                        known.append("%s --fail-at %s: %s (%s)" % (name, label, "; ".join(problems), why))
                        continue
                    for p in problems:
                        failures.append("%s --fail-at %s: %s" % (name, label, p))

            document_clean = document
            problems_by = {}
            calls_by = {}
            with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
                every = max(1, options.every)
                start = 1 if options.seed is None else 1 + random.Random("%d %s" % (options.seed, name)).randrange(every)
                swept = list(range(start, calls + 1, every))
                if options.seed is not None and calls not in swept:
                    swept.append(calls)  # the last call (the closing write) always
                judge(pool.map(one, swept))
            for stretch in stretches({k: v for k, v in problems_by.items() if isinstance(k, int)}):
                pair_stretches.setdefault(stretch[0], []).append((stretch[2] - stretch[1] + 1, name, stretch, calls_by))

        # The longest stretches of each procedure, over every case.
        chosen = {}
        for procedure, found in sorted(pair_stretches.items()):
            for _, name, (_, first, last), calls_by in sorted(found, key=lambda f: (-f[0], f[1]))[:max(0, options.pairs)]:
                chosen.setdefault(name, set()).update(pairs_for(first, last, lambda k1: calls_by.get(k1, 0)))
        sampled = [(name, pair) for name in sorted(chosen) for pair in sorted(chosen[name])]
        if options.seed is None:
            sampled = sampled[::max(1, options.pair_sample)]
        else:
            sampled = sorted(random.Random(options.seed).sample(sampled, len(sampled) // max(1, options.pair_sample)))
        chosen = {}
        for name, pair in sampled:
            chosen.setdefault(name, []).append(pair)
        for name in sorted(chosen):
            case = os.path.join(cases_dir, name)
            original = read(os.path.join(case, next(n for n in sorted(os.listdir(case)) if n.startswith("document."))), True)
            status, lines, document_clean, stderr = runner.run(case, os.path.join(root, name, "clean"), [])
            problems_by = {}
            calls_by = {}
            with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
                judge(pool.map(one, sorted(chosen[name])))
            pair_runs += len(chosen[name])
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print("fault sweep: %d runs over %d cases (%d of them with two failures), %d problems, %d known%s" %
          (runs, len(names), pair_runs, len(failures), len(known),
           "" if options.seed is None else ", seed %d" % options.seed))
    for f in failures:
        print("  " + f)
    for k in known:
        print("  known: " + k)
    for u in unsteady:
        print("  run again under Wine: " + u)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
