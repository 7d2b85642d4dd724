#!/usr/bin/env python3
"""Runs qor_bench and checks its figures against the targets.

Every ratio is taken within one run, from the medians of its repetitions (interleaved at
random), so that the noise of a shared machine moves numerator and denominator alike. Prints one
line per target with PASS or FAIL and exits with 1 when any target fails (or a benchmark is
missing or reported an error). With --runs N the whole run is made N times and each target is
judged by the worst of its N figures, which is what a user of a busy machine can count on.

A run is held on one processor, except the parallel rows (Parallel/..., one document per
thread), which run in a second invocation held on the processors of --parallel-cpus.

    python3 bench/compare.py                       # builds nothing: runs build/bench/bench/qor_bench
    python3 bench/compare.py --bench PATH --repetitions 20
    python3 bench/compare.py --json run.json       # checks a saved --benchmark_format=json output
    python3 bench/compare.py --markdown            # also prints the figures as Markdown tables
    python3 bench/compare.py --smoke --repetitions 1 -- --benchmark_min_time=0.001
                                                   # only: every benchmark runs, none reports an error
    python3 bench/compare.py --peer ...            # the OCAF peer's benchmarks must be in the run too
    python3 bench/compare.py --peer --runs 3 --markdown
                                                   # three whole runs; every target by its worst figure

When the run holds the OCAF peer's benchmarks (qor_bench built where Open CASCADE is installed),
each pair is also printed as ours / OCAF, and the pairs that have a target are checked.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BENCH = os.path.join(REPO, "build", "bench", "bench", "qor_bench")

# (numerator, denominator, most the numerator may be, as a multiple of the denominator)
RATIO_TARGETS = [
    ("GetInt/library", "GetInt/direct", 1.5),
    ("SetInt/library", "SetInt/direct", 3.5),
    ("GetFeature/library", "GetFeature/direct", 1.8),
    ("GetInt/library", "GetInt/floor", 1.05),
    ("SetInt/library", "SetInt/floor", 1.05),
    ("GetFeature/library", "GetFeature/floor", 1.05),
    ("GetInt/direct", "NameLookup/hashmap", 2.0),
    ("SetFeatureArr/10000", "SetFeatureArr/1000", 12.0),
    ("SetFeatureArr/100000", "SetFeatureArr/10000", 12.0),
    ("FatherlessCount/100000", "FatherlessCount/10000", 12.0),
    ("TreeNodes/1000", "TreeNodes/100", 12.0),
    # The list services that make one change per element: 8 times the elements within 10 times the time.
    ("ComponentListRewrite/16000", "ComponentListRewrite/2000", 10.0),
    ("ShapeModelerListRewrite/16000", "ShapeModelerListRewrite/2000", 10.0),
    ("ExternalObjectListRewrite/16000", "ExternalObjectListRewrite/2000", 10.0),
    ("RemoveFeatureLoop/16000", "RemoveFeatureLoop/2000", 10.0),
    ("RemoveFeatureLoopReverse/16000", "RemoveFeatureLoopReverse/2000", 10.0),
    # DeleteFeature of every feature of a feature set, in creation order and in reverse.
    ("DeleteFeatureSet/Forward/100000", "DeleteFeatureSet/Forward/10000", 12.0),
    ("DeleteFeatureSet/Reverse/100000", "DeleteFeatureSet/Reverse/10000", 12.0),
]
# The reference list and the deep ownership chains grow linearly too.
RATIO_TARGETS += [
    ("GetAllReference/20000", "GetAllReference/2000", 12.0),
    ("DeepChainTreeUpdate/10000", "DeepChainTreeUpdate/1000", 12.0),
    ("DeepChainDelete/10000", "DeepChainDelete/1000", 12.0),
    ("ModelFile/Load/100000", "ModelFile/Load/10000", 12.0),
    ("ModelFile/Save/100000", "ModelFile/Save/10000", 12.0),
    ("ModelFile/LoadOwnTypes/100000", "ModelFile/LoadOwnTypes/10000", 12.0),
]
# Shown, not checked: what the library adds over the least its steps cost (library / floor), and
# what those steps cost over the bare platform operation (floor / direct).
RATIO_FIGURES = [
    ("GetInt/floor", "GetInt/direct"),
    ("SetInt/floor", "SetInt/direct"),
    ("GetFeature/floor", "GetFeature/direct"),
]
# Benchmarks whose iterations must not touch the heap.
ZERO_ALLOCATION = [
    "GetInt/library", "GetInt/direct", "SetInt/library", "SetInt/direct",
    "GetFeature/library", "GetFeature/direct",
]
EXPECTED_DEEP_AND_REFERENCE = [
    "GetAllReference/2000", "GetAllReference/20000",
    "DeepChainTreeUpdate/1000", "DeepChainTreeUpdate/10000",
    "DeepChainDelete/1000", "DeepChainDelete/10000",
]
# Benchmarks reported in the tables besides those the targets name.
SHOWN = ["GetInt/floor", "SetInt/floor", "GetFeature/floor", "AddRefRelease/feature", "Create/100000"]
# Ours beside the OCAF peer: (ours, OCAF's, what ours may be at most as a multiple of OCAF's, or
# None: shown only). Times, and the resident bytes per feature and per label ("bytes").
PEER_PAIRS = [
    ("GetInt/library", "OCAF/NamedData/GetInteger", 0.5, "time"),
    ("SetInt/library", "OCAF/NamedData/SetInteger", 1.0, "time"),
    ("GetFeature/library", "OCAF/Reference/Get", 1.0, "time"),
    ("SetFeatureArr/1000", "OCAF/ReferenceList/Rewrite/1000", None, "time"),
    ("SetFeatureArr/10000", "OCAF/ReferenceList/Rewrite/10000", 2.0, "time"),
    ("SetFeatureArr/100000", "OCAF/ReferenceList/Rewrite/100000", 3.0, "time"),
    ("Create/100000", "OCAF/Create/100000", 1.5, "time"),
    ("Create/100000", "OCAF/Create/100000", 1.2, "bytes"),
    # Model files beside OCAF's document files of the same model (XmlOcaf, the text format, holds
    # the targets; BinOcaf, the binary one, is shown).
    ("ModelFile/Load/10000", "OCAF/XmlOcaf/Load/10000", None, "time"),
    ("ModelFile/Load/100000", "OCAF/XmlOcaf/Load/100000", 1.0, "time"),
    ("ModelFile/LoadOwnTypes/100000", "OCAF/XmlOcaf/Load/100000", 1.0, "time"),
    ("ModelFile/Save/100000", "OCAF/XmlOcaf/Save/100000", 1.0, "time"),
    ("ModelFile/Load/100000", "OCAF/BinOcaf/Load/100000", None, "time"),
    ("ModelFile/Save/100000", "OCAF/BinOcaf/Save/100000", None, "time"),
]
# The parallel rows: thread counts, and throughput (items per second, all threads together)
# targets: (numerator, denominator, the least the numerator's throughput must be as a multiple of
# the denominator's).
THREAD_COUNTS = [1, 4, 8, 16]
PARALLEL = [f"Parallel/{row}/{threads}" for row in ("Create", "ReadWrite") for threads in THREAD_COUNTS]
PARALLEL_PEER = ["OCAF/" + name for name in PARALLEL]
THROUGHPUT_TARGETS = [
    ("Parallel/Create/8", "Parallel/Create/1", 5.0),
    ("Parallel/ReadWrite/8", "Parallel/ReadWrite/1", 5.0),
]
THROUGHPUT_PEER_TARGETS = [
    (f"Parallel/{row}/{threads}", f"OCAF/Parallel/{row}/{threads}", 0.8)
    for row in ("Create", "ReadWrite") for threads in (8, 16)
]
# 100 000 features made through the services on one thread (Parallel/Create/1: CreateFeature,
# SetInt, SetDouble, SetFeature) at most 1.2 times OCAF's time, that is at least 1/1.2 of its
# throughput.
THROUGHPUT_PEER_TARGETS += [("Parallel/Create/1", "OCAF/Parallel/Create/1", 1 / 1.2)]
PEER = sorted({peer for _, peer, _, _ in PEER_PAIRS}) + PARALLEL_PEER
EXPECTED = [
    "GetInt/library", "GetInt/direct", "SetInt/library", "SetInt/direct",
    "GetFeature/library", "GetFeature/direct", "NameLookup/hashmap",
    "SetFeatureArr/1000", "SetFeatureArr/10000", "SetFeatureArr/100000",
    "FatherlessCount/10000", "FatherlessCount/100000",
    "TreeNodes/100", "TreeNodes/1000",
    "ComponentListRewrite/2000", "ComponentListRewrite/16000",
    "ShapeModelerListRewrite/2000", "ShapeModelerListRewrite/16000",
    "ExternalObjectListRewrite/2000", "ExternalObjectListRewrite/16000",
    "RemoveFeatureLoop/2000", "RemoveFeatureLoop/16000",
    "RemoveFeatureLoopReverse/2000", "RemoveFeatureLoopReverse/16000",
    "DeleteFeatureSet/Forward/10000", "DeleteFeatureSet/Forward/100000",
    "DeleteFeatureSet/Reverse/10000", "DeleteFeatureSet/Reverse/100000",
    "ModelFile/Load/10000", "ModelFile/Load/100000", "ModelFile/Save/10000", "ModelFile/Save/100000",
    "ModelFile/LoadOwnTypes/10000", "ModelFile/LoadOwnTypes/100000",
] + EXPECTED_DEEP_AND_REFERENCE + PARALLEL

NANOSECONDS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def default_cpu():
    """The highest-numbered processor this process may run on, or None where that is unknown."""
    if not hasattr(os, "sched_getaffinity"):
        return None
    allowed = os.sched_getaffinity(0)
    return max(allowed) if allowed else None


def default_parallel_cpus():
    """Every processor this process may run on, or None where that is unknown."""
    if not hasattr(os, "sched_getaffinity"):
        return None
    return sorted(os.sched_getaffinity(0)) or None


def parse_cpus(text):
    """A processor list such as "0-7,12" as a sorted list."""
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return sorted(cpus)


def machine_load():
    """The load averages of the last 1, 5 and 15 minutes, as uptime shows them, or None."""
    try:
        return "load average %.2f, %.2f, %.2f" % os.getloadavg()
    except OSError:
        return None


def run_bench(bench, repetitions, extra, cpus):
    # Interleaving the repetitions of all benchmarks spreads the drift of a shared machine's load
    # over numerator and denominator alike. Held on one processor, the run is not moved between
    # processors (and their caches) while it times: on a shared machine that alone halves or doubles
    # a figure from one run to the next.
    command = [bench, "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}",
               "--benchmark_report_aggregates_only=true",
               "--benchmark_enable_random_interleaving=true"] + extra
    pin = None
    if cpus and hasattr(os, "sched_setaffinity"):
        pin = lambda: os.sched_setaffinity(0, set(cpus))  # noqa: E731
    shown = "" if pin is None else f"(on processor{'s' if len(cpus) > 1 else ''} {format_cpus(cpus)}) "
    print("$ " + shown + " ".join(command) + f"    [{machine_load()}]", file=sys.stderr)
    completed = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True, preexec_fn=pin)
    return json.loads(completed.stdout)


def format_cpus(cpus):
    return ",".join(str(cpu) for cpu in cpus) if len(cpus) < 4 else f"{cpus[0]}-{cpus[-1]} ({len(cpus)})"


def run_whole(bench, repetitions, extra, cpu, parallel_cpus):
    """One whole run: the rows on one processor, then the parallel rows on parallel_cpus.

    A filter among the extra arguments is the caller's choice of rows: they then run in one
    invocation, on the one processor.
    """
    if any(argument.startswith("--benchmark_filter") for argument in extra):
        return run_bench(bench, repetitions, extra, None if cpu is None else [cpu])
    serial = run_bench(bench, repetitions, extra + ["--benchmark_filter=-Parallel/"],
                       None if cpu is None else [cpu])
    parallel = run_bench(bench, repetitions, extra + ["--benchmark_filter=Parallel/"], parallel_cpus)
    serial["benchmarks"] = serial.get("benchmarks", []) + parallel.get("benchmarks", [])
    return serial


def medians(report):
    """Median CPU time (ns), median allocations per iteration and error of each benchmark.

    Takes the "median" aggregate when the run has one; for a run without repetitions it takes the
    median of the plain entries of each name. The parallel rows are timed by the clock on the
    wall and also give their throughput.
    """
    samples = {}
    figures = {}
    for entry in report.get("benchmarks", []):
        # A benchmark run a fixed number of times, or timed by the wall clock, is named with that;
        # the rows go by what they measure.
        name = re.sub(r"(/iterations:\d+)?(/real_time)?$", "", entry.get("run_name", entry["name"]))
        if entry.get("error_occurred"):
            figures[name] = {"error": entry.get("error_message", "error")}
            continue
        scale = NANOSECONDS_PER_UNIT[entry.get("time_unit", "ns")]
        time_key = "real_time" if name.startswith(("Parallel/", "OCAF/Parallel/")) else "cpu_time"
        figure = {"time_ns": entry[time_key] * scale, "allocs": entry.get("allocs_per_iter"),
                  "bytes": entry.get("bytes_per_object"), "items_per_second": entry.get("items_per_second"),
                  "cpu_ns_per_item": entry.get("cpu_ns_per_item")}
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                figures[name] = figure
        else:
            samples.setdefault(name, []).append(figure)
    for name, runs in samples.items():
        if name in figures:
            continue
        figures[name] = {key: median_of(runs, key) for key in runs[0]}
    return figures


def median_of(runs, key):
    values = [run[key] for run in runs if run.get(key) is not None]
    return statistics.median(values) if values else None


def format_time(nanoseconds):
    if nanoseconds >= 1e6:
        return f"{nanoseconds / 1e6:.2f} ms"
    if nanoseconds >= 1e3:
        return f"{nanoseconds / 1e3:.1f} us"
    return f"{nanoseconds:.1f} ns"


def has_peer(figures):
    return any(name.startswith("OCAF/") for name in figures)


def check_present(figures, required):
    """Lines about missing or failed benchmarks, and whether there are none."""
    lines = []
    for name in required:
        figure = figures.get(name)
        if figure is None:
            lines.append(f"FAIL  {name}: missing from the run")
        elif "error" in figure:
            lines.append(f"FAIL  {name}: {figure['error']}")
    return lines, not lines


def usable(figure, key):
    return bool(figure) and "error" not in figure and figure.get(key) is not None


def figure_ratio(figures, numerator, denominator, key):
    top, bottom = figures.get(numerator), figures.get(denominator)
    if not usable(top, key) or not usable(bottom, key) or not bottom[key]:
        return None
    return top[key] / bottom[key]


def judgements(figures, peer):
    """Every target and shown figure of one run, as (label, value or None, limit, kind, detail).

    kind: "at most" (value <= limit), "at least" (value >= limit), "zero" (value == 0) or
    "shown" (no target). A value of None is a missing figure.
    """
    rows = []
    for numerator, denominator, limit in RATIO_TARGETS:
        value = figure_ratio(figures, numerator, denominator, "time_ns")
        detail = ""
        if value is not None:
            detail = f"{format_time(figures[numerator]['time_ns'])} / {format_time(figures[denominator]['time_ns'])}"
        rows.append((f"{numerator} / {denominator}", value, limit, "at most", detail))
    for numerator, denominator in RATIO_FIGURES:
        rows.append((f"{numerator} / {denominator}", figure_ratio(figures, numerator, denominator, "time_ns"),
                     None, "shown", ""))
    for name in ZERO_ALLOCATION:
        figure = figures.get(name)
        rows.append((f"{name} allocs_per_iter", figure["allocs"] if usable(figure, "allocs") else None, 0, "zero", ""))
    for numerator, denominator, least in THROUGHPUT_TARGETS:
        rows.append((f"{numerator} / {denominator} (throughput)",
                     figure_ratio(figures, numerator, denominator, "items_per_second"), least, "at least", ""))
    for name in PARALLEL[1:4] + PARALLEL[5:]:
        base = name.rsplit("/", 1)[0] + "/1"
        rows.append((f"{name} / {base} (processor time per item)",
                     figure_ratio(figures, name, base, "cpu_ns_per_item"), None, "shown", ""))
    if peer:
        for ours, theirs, limit, measure in PEER_PAIRS:
            key = "time_ns" if measure == "time" else "bytes"
            label = f"{ours} / {theirs}" + (" (bytes per object)" if measure == "bytes" else "")
            rows.append((label, figure_ratio(figures, ours, theirs, key), limit,
                         "shown" if limit is None else "at most", ""))
        for ours, theirs, least in THROUGHPUT_PEER_TARGETS:
            rows.append((f"{ours} / {theirs} (throughput)", figure_ratio(figures, ours, theirs, "items_per_second"),
                         least, "at least", ""))
    return rows


def holds(value, limit, kind):
    if kind == "shown":
        return True
    if value is None:
        return False
    if kind == "zero":
        return value == 0
    return value <= limit if kind == "at most" else value >= limit


def worse(a, b, kind):
    """The worse of two figures of one target (a missing figure is the worst)."""
    if a is None or b is None:
        return None
    return min(a, b) if kind == "at least" else max(a, b)


def report_lines(rows):
    lines = []
    passed = True
    for label, value, limit, kind, detail in rows:
        ok = holds(value, limit, kind)
        passed = passed and ok
        verdict = "    " if kind == "shown" else ("PASS" if ok else "FAIL")
        if value is None:
            lines.append(f"{verdict}  {label}: no figure" + ("" if kind == "shown" else f" (limit {limit:g})"))
        elif kind == "shown":
            lines.append(f"      {label} = {value:.2f}  (shown, no target)")
        elif kind == "zero":
            lines.append(f"{verdict}  {label} = {value:g}  (must be 0)")
        else:
            bound = "limit" if kind == "at most" else "at least"
            lines.append(f"{verdict}  {label} = {value:.2f}  ({bound} {limit:g}" + (f"; {detail})" if detail else ")"))
    return lines, passed


def worst_of(runs_rows):
    """One row per target: its worst value over the runs, and the values of every run."""
    merged = []
    for index, (label, value, limit, kind, _) in enumerate(runs_rows[0]):
        values = [rows[index][1] for rows in runs_rows]
        worst = values[0]
        for other in values[1:]:
            worst = worse(worst, other, kind) if kind != "shown" else (
                None if worst is None or other is None else max(worst, other))
        merged.append((label, worst, limit, kind, "runs: " + ", ".join("-" if v is None else f"{v:.2f}"
                                                                        for v in values)))
    return merged


def markdown(figures, rows, runs):
    lines = ["| Benchmark | time (median) | allocs_per_iter | bytes_per_object | items/s |",
             "|---|---:|---:|---:|---:|"]
    for name in EXPECTED + SHOWN + (PEER if has_peer(figures) else []):
        figure = figures.get(name)
        if not figure or "error" in figure:
            lines.append(f"| `{name}` | {figure['error'] if figure else 'missing'} | | | |")
            continue
        allocs = "" if figure["allocs"] is None else f"{figure['allocs']:g}"
        memory = "" if figure.get("bytes") is None else f"{figure['bytes']:.0f}"
        items = "" if figure.get("items_per_second") is None else f"{figure['items_per_second'] / 1e6:.2f} M"
        lines.append(f"| `{name}` | {format_time(figure['time_ns'])} | {allocs} | {memory} | {items} |")
    title = "worst of %d runs" % runs if runs > 1 else "measured"
    lines += ["", f"| Ratio | {title} | target | | each run |", "|---|---:|---:|---|---|"]
    for label, value, limit, kind, detail in rows:
        shown = "-" if value is None else f"{value:.2f}"
        target = "" if kind == "shown" else ("0" if kind == "zero" else
                                             (f"<= {limit:g}" if kind == "at most" else f">= {limit:g}"))
        verdict = "shown" if kind == "shown" else ("PASS" if holds(value, limit, kind) else "FAIL")
        each = detail[len("runs: "):] if detail.startswith("runs: ") else ""
        lines.append(f"| `{label}` | {shown} | {target} | {verdict} | {each} |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=DEFAULT_BENCH, help="the qor_bench executable")
    parser.add_argument("--repetitions", type=int, default=10, help="repetitions of each benchmark")
    parser.add_argument("--runs", type=int, default=1,
                        help="whole runs to make; each target is judged by its worst figure over them")
    parser.add_argument("--json", nargs="+", help="check these saved JSON outputs (one per run) instead of running")
    parser.add_argument("--save", help="also write each run's JSON output (FILE, or FILE.N for run N of several)")
    parser.add_argument("--markdown", action="store_true", help="print the figures as Markdown tables")
    parser.add_argument("--smoke", action="store_true",
                        help="check only that every benchmark ran without an error (no figure is judged)")
    parser.add_argument("--peer", action="store_true",
                        help="the OCAF peer's benchmarks must be in the run (qor_bench built with Open CASCADE)")
    parser.add_argument("--cpu", type=int, default=default_cpu(),
                        help="the processor the run is held on (default: the highest-numbered one allowed)")
    parser.add_argument("--parallel-cpus", type=parse_cpus, default=default_parallel_cpus(),
                        help="the processors the parallel rows are held on, such as 0-7 (default: all allowed)")
    parser.add_argument("--no-pin", action="store_true", help="let the system move the runs between processors")
    parser.add_argument("extra", nargs="*", help="further arguments for qor_bench (after --)")
    arguments = parser.parse_args()

    reports = []
    if arguments.json:
        for path in arguments.json:
            with open(path, encoding="utf-8") as saved:
                reports.append(json.load(saved))
    else:
        for run in range(arguments.runs):
            if arguments.runs > 1:
                print(f"run {run + 1} of {arguments.runs}, {machine_load()}", file=sys.stderr)
            report = run_whole(arguments.bench, arguments.repetitions, arguments.extra,
                               None if arguments.no_pin else arguments.cpu,
                               None if arguments.no_pin else arguments.parallel_cpus)
            reports.append(report)
            if arguments.save:
                path = arguments.save if arguments.runs == 1 else f"{arguments.save}.{run + 1}"
                with open(path, "w", encoding="utf-8") as saved:
                    json.dump(report, saved, indent=1)
    all_figures = [medians(report) for report in reports]
    peer = arguments.peer or any(has_peer(figures) for figures in all_figures)
    required = EXPECTED + SHOWN + (PEER if peer else [])
    passed = True
    lines = []
    for number, figures in enumerate(all_figures, 1):
        present, found = check_present(figures, required if not arguments.smoke else required)
        if len(all_figures) > 1 and present:
            present = [f"{line} (run {number})" for line in present]
        lines += present
        passed = passed and found
    if arguments.smoke:
        print("\n".join(lines + [f"every benchmark ran ({len(required)})" if passed else "SOME BENCHMARKS FAILED"]))
        return 0 if passed else 1
    runs_rows = [judgements(figures, peer) for figures in all_figures]
    rows = runs_rows[0] if len(runs_rows) == 1 else worst_of(runs_rows)
    judged, judged_passed = report_lines(rows)
    passed = passed and judged_passed
    if len(runs_rows) > 1:
        lines.append(f"each target by the worst of {len(runs_rows)} runs:")
    print("\n".join(lines + judged))
    if arguments.markdown:
        print()
        print(markdown(all_figures[-1], rows, len(runs_rows)))
    print("ALL TARGETS MET" if passed else "SOME TARGETS NOT MET")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
