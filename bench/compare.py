#!/usr/bin/env python3
"""Runs qor_bench once and checks its figures against the targets.

Every ratio is taken within the one run, from the medians of its repetitions (interleaved at
random), so that the noise of a shared machine moves numerator and denominator alike. Prints one line per target with PASS or
FAIL and exits with 1 when any target fails (or a benchmark is missing or reported an error).

    python3 bench/compare.py                       # builds nothing: runs build/bench/bench/qor_bench
    python3 bench/compare.py --bench PATH --repetitions 20
    python3 bench/compare.py --json run.json       # checks a saved --benchmark_format=json output
    python3 bench/compare.py --markdown            # also prints the figures as Markdown tables
    python3 bench/compare.py --smoke --repetitions 1 -- --benchmark_min_time=0.001
                                                   # only: every benchmark runs, none reports an error
    python3 bench/compare.py --peer ...            # the OCAF peer's benchmarks must be in the run too

When the run holds the OCAF peer's benchmarks (qor_bench built where Open CASCADE is installed),
each pair is also printed as ours / OCAF, and the pairs that have a target are checked.
"""

import argparse
import json
import os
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
]
# The reference list and the deep ownership chains grow linearly too.
RATIO_TARGETS += [
    ("GetAllReference/20000", "GetAllReference/2000", 12.0),
    ("DeepChainTreeUpdate/10000", "DeepChainTreeUpdate/1000", 12.0),
    ("DeepChainDelete/10000", "DeepChainDelete/1000", 12.0),
    ("ModelFile/Load/100000", "ModelFile/Load/10000", 12.0),
    ("ModelFile/Save/100000", "ModelFile/Save/10000", 12.0),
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
    ("Create/100000", "OCAF/Create/100000", 1.5, "time"),
    ("Create/100000", "OCAF/Create/100000", 1.2, "bytes"),
    # Model files beside OCAF's document files of the same model (XmlOcaf, the text format, holds
    # the targets; BinOcaf, the binary one, is shown).
    ("ModelFile/Load/10000", "OCAF/XmlOcaf/Load/10000", None, "time"),
    ("ModelFile/Load/100000", "OCAF/XmlOcaf/Load/100000", 1.0, "time"),
    ("ModelFile/Save/100000", "OCAF/XmlOcaf/Save/100000", 1.0, "time"),
    ("ModelFile/Load/100000", "OCAF/BinOcaf/Load/100000", None, "time"),
    ("ModelFile/Save/100000", "OCAF/BinOcaf/Save/100000", None, "time"),
]
PEER = sorted({peer for _, peer, _, _ in PEER_PAIRS})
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
    "ModelFile/Load/10000", "ModelFile/Load/100000", "ModelFile/Save/10000", "ModelFile/Save/100000",
] + EXPECTED_DEEP_AND_REFERENCE

NANOSECONDS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def default_cpu():
    """The highest-numbered processor this process may run on, or None where that is unknown."""
    if not hasattr(os, "sched_getaffinity"):
        return None
    allowed = os.sched_getaffinity(0)
    return max(allowed) if allowed else None


def run_bench(bench, repetitions, extra, cpu):
    # Interleaving the repetitions of all benchmarks spreads the drift of a shared machine's load
    # over numerator and denominator alike. Held on one processor, the run is not moved between
    # processors (and their caches) while it times: on a shared machine that alone halves or doubles
    # a figure from one run to the next.
    command = [bench, "--benchmark_format=json",
               f"--benchmark_repetitions={repetitions}",
               "--benchmark_report_aggregates_only=true",
               "--benchmark_enable_random_interleaving=true"] + extra
    pin = None
    if cpu is not None and hasattr(os, "sched_setaffinity"):
        pin = lambda: os.sched_setaffinity(0, {cpu})  # noqa: E731
    print("$ " + ("" if pin is None else f"(on processor {cpu}) ") + " ".join(command), file=sys.stderr)
    completed = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True, preexec_fn=pin)
    return json.loads(completed.stdout)


def medians(report):
    """Median CPU time (ns), median allocations per iteration and error of each benchmark.

    Takes the "median" aggregate when the run has one; for a run without repetitions it takes the
    median of the plain entries of each name.
    """
    samples = {}
    figures = {}
    for entry in report.get("benchmarks", []):
        name = entry.get("run_name", entry["name"])
        if entry.get("error_occurred"):
            figures[name] = {"error": entry.get("error_message", "error")}
            continue
        scale = NANOSECONDS_PER_UNIT[entry.get("time_unit", "ns")]
        figure = {"time_ns": entry["cpu_time"] * scale, "allocs": entry.get("allocs_per_iter"),
                  "bytes": entry.get("bytes_per_object")}
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                figures[name] = figure
        else:
            samples.setdefault(name, []).append(figure)
    for name, runs in samples.items():
        if name in figures:
            continue
        allocs = [run["allocs"] for run in runs if run["allocs"] is not None]
        memory = [run["bytes"] for run in runs if run["bytes"] is not None]
        figures[name] = {"time_ns": statistics.median(run["time_ns"] for run in runs),
                         "allocs": statistics.median(allocs) if allocs else None,
                         "bytes": statistics.median(memory) if memory else None}
    return figures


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


def check(figures):
    """Lines of the report and whether every target holds."""
    lines = []
    passed = True
    for name in EXPECTED:
        figure = figures.get(name)
        if figure is None:
            lines.append(f"FAIL  {name}: missing from the run")
            passed = False
        elif "error" in figure:
            lines.append(f"FAIL  {name}: {figure['error']}")
            passed = False
    for numerator, denominator, limit in RATIO_TARGETS:
        top, bottom = figures.get(numerator), figures.get(denominator)
        if not top or not bottom or "error" in top or "error" in bottom:
            lines.append(f"FAIL  {numerator} / {denominator}: no figure (limit {limit:g})")
            passed = False
            continue
        ratio = top["time_ns"] / bottom["time_ns"]
        verdict = "PASS" if ratio <= limit else "FAIL"
        passed = passed and ratio <= limit
        lines.append(f"{verdict}  {numerator} / {denominator} = {ratio:.2f}  (limit {limit:g}; "
                     f"{format_time(top['time_ns'])} / {format_time(bottom['time_ns'])})")
    for numerator, denominator in RATIO_FIGURES:
        top, bottom = figures.get(numerator), figures.get(denominator)
        if top and bottom and "error" not in top and "error" not in bottom:
            lines.append(f"      {numerator} / {denominator} = {top['time_ns'] / bottom['time_ns']:.2f}  "
                         f"(shown, no target)")
    for name in ZERO_ALLOCATION:
        figure = figures.get(name)
        if not figure or "error" in figure or figure["allocs"] is None:
            lines.append(f"FAIL  {name} allocs_per_iter: no figure")
            passed = False
            continue
        verdict = "PASS" if figure["allocs"] == 0 else "FAIL"
        passed = passed and figure["allocs"] == 0
        lines.append(f"{verdict}  {name} allocs_per_iter = {figure['allocs']:g}  (must be 0)")
    return lines, passed


def peer_ratio(figures, ours, peer, measure):
    """ours / OCAF's of the measure ("time" or "bytes"), or None without both figures."""
    top, bottom = figures.get(ours), figures.get(peer)
    if not top or not bottom or "error" in top or "error" in bottom:
        return None
    key = "time_ns" if measure == "time" else "bytes"
    if not top.get(key) or not bottom.get(key):
        return None
    return top[key] / bottom[key]


def check_peer(figures):
    """Lines of ours / OCAF for each pair and whether every pair with a target holds."""
    lines = []
    passed = True
    for ours, peer, limit, measure in PEER_PAIRS:
        ratio = peer_ratio(figures, ours, peer, measure)
        label = f"{ours} / {peer}" + (" (bytes per object)" if measure == "bytes" else "")
        if ratio is None:
            lines.append(f"FAIL  {label}: no figure")
            passed = False
        elif limit is None:
            lines.append(f"      {label} = {ratio:.2f}  (shown, no target)")
        else:
            passed = passed and ratio <= limit
            lines.append(f"{'PASS' if ratio <= limit else 'FAIL'}  {label} = {ratio:.2f}  (limit {limit:g})")
    return lines, passed


def markdown(figures):
    rows = ["| Benchmark | CPU time (median) | allocs_per_iter | bytes_per_object |", "|---|---:|---:|---:|"]
    for name in EXPECTED + SHOWN + (PEER if has_peer(figures) else []):
        figure = figures.get(name)
        if not figure or "error" in figure:
            rows.append(f"| `{name}` | {figure['error'] if figure else 'missing'} | | |")
            continue
        allocs = "" if figure["allocs"] is None else f"{figure['allocs']:g}"
        memory = "" if figure.get("bytes") is None else f"{figure['bytes']:.0f}"
        rows.append(f"| `{name}` | {format_time(figure['time_ns'])} | {allocs} | {memory} |")
    rows += ["", "| Ratio | Measured | Target | |", "|---|---:|---:|---|"]
    for numerator, denominator, limit in RATIO_TARGETS:
        top, bottom = figures.get(numerator), figures.get(denominator)
        if not top or not bottom or "error" in top or "error" in bottom:
            rows.append(f"| `{numerator}` / `{denominator}` | - | {limit:g} | FAIL |")
            continue
        ratio = top["time_ns"] / bottom["time_ns"]
        rows.append(f"| `{numerator}` / `{denominator}` | {ratio:.2f} | {limit:g} | "
                    f"{'PASS' if ratio <= limit else 'FAIL'} |")
    for numerator, denominator in RATIO_FIGURES:
        top, bottom = figures.get(numerator), figures.get(denominator)
        if top and bottom and "error" not in top and "error" not in bottom:
            rows.append(f"| `{numerator}` / `{denominator}` | {top['time_ns'] / bottom['time_ns']:.2f} | | shown |")
    if has_peer(figures):
        rows += ["", "| Ours / OCAF | Measured | Target | |", "|---|---:|---:|---|"]
        for ours, peer, limit, measure in PEER_PAIRS:
            ratio = peer_ratio(figures, ours, peer, measure)
            label = f"`{ours}` / `{peer}`" + (" (bytes)" if measure == "bytes" else "")
            shown = "-" if ratio is None else f"{ratio:.2f}"
            if limit is None:
                rows.append(f"| {label} | {shown} | | shown |")
            else:
                verdict = "PASS" if ratio is not None and ratio <= limit else "FAIL"
                rows.append(f"| {label} | {shown} | {limit:g} | {verdict} |")
    return "\n".join(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=DEFAULT_BENCH, help="the qor_bench executable")
    parser.add_argument("--repetitions", type=int, default=10, help="repetitions of each benchmark")
    parser.add_argument("--json", help="check this saved JSON output instead of running qor_bench")
    parser.add_argument("--save", help="also write the run's JSON output to this file")
    parser.add_argument("--markdown", action="store_true", help="print the figures as Markdown tables")
    parser.add_argument("--smoke", action="store_true",
                        help="check only that every benchmark ran without an error (no figure is judged)")
    parser.add_argument("--peer", action="store_true",
                        help="the OCAF peer's benchmarks must be in the run (qor_bench built with Open CASCADE)")
    parser.add_argument("--cpu", type=int, default=default_cpu(),
                        help="the processor the run is held on (default: the highest-numbered one allowed)")
    parser.add_argument("--no-pin", action="store_true", help="let the system move the run between processors")
    parser.add_argument("extra", nargs="*", help="further arguments for qor_bench (after --)")
    arguments = parser.parse_args()

    if arguments.json:
        with open(arguments.json, encoding="utf-8") as saved:
            report = json.load(saved)
    else:
        report = run_bench(arguments.bench, arguments.repetitions, arguments.extra,
                           None if arguments.no_pin else arguments.cpu)
        if arguments.save:
            with open(arguments.save, "w", encoding="utf-8") as saved:
                json.dump(report, saved, indent=1)
    figures = medians(report)
    required = EXPECTED + SHOWN + (PEER if arguments.peer or has_peer(figures) else [])
    if arguments.smoke:
        lines, passed = check_present(figures, required)
        print("\n".join(lines + [f"every benchmark ran ({len(required)})" if passed else "SOME BENCHMARKS FAILED"]))
        return 0 if passed else 1
    lines, passed = check(figures)
    if arguments.peer or has_peer(figures):
        present, found = check_present(figures, PEER)
        peer_lines, peer_passed = check_peer(figures)
        lines += present + peer_lines
        passed = passed and found and peer_passed
    print("\n".join(lines))
    if arguments.markdown:
        print()
        print(markdown(figures))
    print("ALL TARGETS MET" if passed else "SOME TARGETS NOT MET")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
