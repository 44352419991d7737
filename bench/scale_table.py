#!/usr/bin/env python3
"""Writes a microbiome-sized data file for richnull-batch: SAMPLES samples whose sizes
vary log-normally around their mean, TAXA taxa with log-normal abundances (at least one
read each), READS reads in all.

    python3 bench/scale_table.py SAMPLES TAXA READS SEED FILE
"""
import random
import sys


def spread(rng, total, cells, sigma, least):
    """Splits total over cells in proportion to log-normal weights, each at least least;
    the rounding goes to the largest cells."""
    weights = [rng.lognormvariate(0.0, sigma) for _ in range(cells)]
    scale = (total - least * cells) / sum(weights)
    values = [least + int(w * scale) for w in weights]
    short = total - sum(values)
    for i in sorted(range(cells), key=lambda i: -weights[i])[:short]:
        values[i] += 1
    return values


def main():
    samples, taxa, reads, seed = (int(a) for a in sys.argv[1:5])
    rng = random.Random(seed)
    # Library sizes vary by a factor of a few; taxa over orders of magnitude.
    sizes = spread(rng, reads, samples, 0.5, 1)
    abundances = spread(rng, reads, taxa, 2.0, 1)
    with open(sys.argv[5], "w") as out:
        out.write(f"samples {samples}\n")
        out.write("\n".join(map(str, sizes)))
        out.write("\nspecies\n")
        out.write("".join(f"taxon_{i + 1} {a}\n" for i, a in enumerate(abundances)))


if __name__ == "__main__":
    main()
