#!/usr/bin/env python3
"""Prints the benchmarks of one scripts/bench run with their ratios against their counterparts.

Arguments: the pairs table, the folder of the run's JSON files (one per program), and "true" for a
smoke run (times printed, no ratio judged). A benchmark that times its own counterpart inside each
iteration carries the ratio as its counter "razao" and is printed with it: against the counterpart
the table names for it (its time is then its own part of each iteration, the ratio that part over
the counterpart's part of the same iterations), else as "its own counterpart". Exits 1 when a paired
benchmark or its counterpart did not run, so that a renamed benchmark does not silently lose its
ratio.
"""
import json
import pathlib
import sys


def load_pairs(path):
    pairs = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        program, name, counterpart = line.split("\t")
        pairs.setdefault("bench_" + program, {})[name] = counterpart
    return pairs


def split_name(full):
    """'ChaveTela/20000' -> ('ChaveTela', '/20000'); the arguments pair runs of two benchmarks."""
    base, sep, args = full.partition("/")
    return base, sep + args


def main():
    pairs = load_pairs(sys.argv[1])
    run = pathlib.Path(sys.argv[2])
    smoke = sys.argv[3] == "true"
    status = 0
    for js in sorted(run.glob("bench_*.json")):
        program = js.stem
        try:
            data = json.loads(js.read_text(encoding="utf-8"))
        except (OSError, json.JSONDecodeError):
            print(f"{program}: no results")
            status = 1
            continue
        times = {}
        own = {}
        order = []
        medians = 0
        rank = {}
        for b in data.get("benchmarks", []):
            scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
            if b.get("run_type") == "aggregate":
                # Repeated runs: the median of the repetitions stands for the benchmark. The
                # aggregates follow all the repetitions, so it replaces the last one's time.
                if b.get("aggregate_name") != "median":
                    continue
                name = b["run_name"]
                medians = max(medians, int(b.get("repetitions", 0)))
            else:
                name = b["name"]
            times[name] = b["real_time"] * scale
            if "razao" in b:
                own[name] = b["razao"]
            if name not in order:
                order.append(name)
                rank[name] = (b.get("family_index", len(rank)), b.get("per_family_instance_index", 0))
        order.sort(key=lambda n: rank[n])  # as the program declares them, not as they were interleaved
        print(f"{program}:" + (f" (medians of {medians} interleaved repetitions)" if medians else ""))
        wanted = pairs.get(program, {})
        seen = set()
        width = max([48] + [len(n) for n in order])
        for full in order:
            base, args = split_name(full)
            line = f"  {full:<{width}} {times[full] * 1e3:12.3f} ms"
            if base in wanted and full in own:
                # Timed side by side within each iteration: that ratio, not the medians'.
                line += f"   {own[full]:6.2f}x {wanted[base]}, timed in each iteration"
                seen.add(base)
            elif base in wanted:
                other = wanted[base] + args
                if other not in times:
                    other = wanted[base]
                if other in times and times[other] > 0:
                    ratio = times[full] / times[other]
                    line += f"   {ratio:6.2f}x {other}"
                    seen.add(base)
                else:
                    line += f"   (its counterpart {wanted[base]} did not run)"
                    status = 1
            elif full in own:
                line += f"   {own[full]:6.2f}x its own counterpart, timed in each iteration"
            print(line)
        for base in sorted(set(wanted) - seen):
            if not any(split_name(n)[0] == base for n in order):
                print(f"  {base}: listed in the pairs table, did not run")
                status = 1
    if smoke:
        print("smoke run: one iteration each, ratios not meaningful")
    return status


if __name__ == "__main__":
    sys.exit(main())
