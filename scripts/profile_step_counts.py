"""Prints the counts of a callgrind run of bench_particle_step per particle sub-step, in all and
for the functions that take the most instructions. Called by profile-step.sh with the scene's
name, the benchmark's JSON output and callgrind's output file."""
import collections
import json
import sys

# Each event under its heading, its figures as wide as the heading.
SHOWN = [("Ir", "instructions"), ("D1mr", "L1 read misses"), ("DLmr", "L2 read misses"),
         ("Bcm", "mispredicted branches")]
FUNCTIONS_SHOWN = 10


def read_counts(path):
    """The program's totals and each function's own totals, by event name, from a callgrind
    output file: a function is named once with a number (as caller or callee) and then by the
    number alone, and the cost line after a "calls=" line is the call's, which its callee counts
    already."""
    events, total = [], {}
    by_function = collections.defaultdict(collections.Counter)
    names = {}
    function = "?"
    skip_next_cost = False
    with open(path) as counts:
        for line in counts:
            if line.startswith("events:"):
                events = line.split()[1:]
            elif line.startswith("totals:"):
                total = dict(zip(events, map(int, line.split()[1:])))
            elif line.startswith(("fn=", "cfn=")):
                number, _, name = line.partition("=")[2].strip().partition(" ")
                if name:
                    # Without its parameters: "drovelin::tParticleStep::moveWith<...>".
                    names[number] = name.split("(")[0]
                if line.startswith("fn="):
                    function = names.get(number, number)
            elif line.startswith("calls="):
                skip_next_cost = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                if not skip_next_cost:
                    by_function[function].update(dict(zip(events, map(int, line.split()[1:]))))
                skip_next_cost = False
    return total, by_function


def row(values, substeps):
    return "  ".join(f"{values.get(event, 0) / substeps:{len(name)}.2f}" for event, name in SHOWN)


def main(scene, bench_json, counts_path):
    with open(bench_json) as bench:
        run = json.load(bench)["benchmarks"][0]
    substeps = run["substeps_per_iteration"] * run["iterations"]
    total, by_function = read_counts(counts_path)
    print(f"{scene}: {substeps:,.0f} sub-steps counted; per sub-step:")
    print("  " + "  ".join(name for _, name in SHOWN))
    print("  " + row(total, substeps) + "  all")
    ranked = sorted(by_function.items(), key=lambda item: -item[1]["Ir"])
    for function, values in ranked[:FUNCTIONS_SHOWN]:
        print("  " + row(values, substeps) + "  " + function)


if __name__ == "__main__":
    main(*sys.argv[1:])
