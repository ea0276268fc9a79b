#!/usr/bin/env python3
"""Prints the one table of every benchmark figure that has a goal, from the rows the bench programs appended
to the results file (bench/BenchResults.h): name, ours, reference, ratio, goal, met. A missed goal is shown,
not failed on: `make bench` fails only on a broken bench."""

import sys


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} RESULTS.tsv", file=sys.stderr)
        return 2
    rows = []
    try:
        with open(argv[1], encoding="utf-8") as results:
            for line in results:
                fields = line.rstrip("\n").split("\t")
                if len(fields) == 7:
                    rows.append(fields)
    except FileNotFoundError:
        pass
    header = ["program", "figure", "ours", "reference", "ratio", "goal", "met"]
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    print("\nResults of `make bench` (ratio: ours / reference, or the figure itself where there is no reference)")
    rule = "  ".join("-" * width for width in widths)
    print(rule)
    print("  ".join(text.ljust(width) for text, width in zip(header, widths)))
    print(rule)
    for row in rows:
        print("  ".join(text.ljust(width) for text, width in zip(row, widths)))
    print(rule)
    met = sum(1 for row in rows if row[6] == "yes")
    print(f"{met} of {len(rows)} goals met")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
