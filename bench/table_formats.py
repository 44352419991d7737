"""Writes a microbiome table in the forms bench/tables.sh times: a sites-rows CSV, the
same gzip-compressed, and BIOM 2.1 (HDF5), with biom-format; and a one-cell table in each
form, whose reading is the program's own cost in that form. The table is a sites-rows CSV
(phyloseq's GlobalPatterns, as bench/export_tables.R writes it), or one made at random
with the given size.
  python3 bench/table_formats.py FOLDER NAME --csv FILE
  python3 bench/table_formats.py FOLDER NAME SAMPLES TAXA READS PERCENT
Prints the table's non-zero cells, its reads and the bytes of its names.
"""
import gzip
import sys

import numpy
from biom.table import Table
from biom.util import biom_open


def random_table(samples, taxa, reads, percent):
    generator = numpy.random.default_rng(1)
    # Each sample holds its share of the reads over a few per cent of the taxa, with the
    # long-tailed abundances of 16S tables.
    counts = numpy.zeros((taxa, samples), dtype=numpy.int64)
    present = max(1, int(taxa * percent / 100))
    for s in range(samples):
        where = generator.choice(taxa, present, replace=False)
        weights = generator.pareto(1.2, present) + 1e-3
        counts[where, s] = generator.multinomial(reads // samples, weights / weights.sum())
    return counts, [f"OTU{t + 1}" for t in range(taxa)], [f"S{s + 1}" for s in range(samples)]


def read_csv(path):
    with open(path) as text:
        taxa = [name.strip('"') for name in text.readline().rstrip("\n").split(",")[1:]]
        samples, rows = [], []
        for line in text:
            fields = line.rstrip("\n").split(",")
            samples.append(fields[0].strip('"'))
            rows.append([int(value) for value in fields[1:]])
    return numpy.array(rows, dtype=numpy.int64).T, taxa, samples


def csv_text(counts, taxa, samples):
    lines = ["," + ",".join(taxa)]
    for s, sample in enumerate(samples):
        lines.append(sample + "," + ",".join(map(str, counts[:, s])))
    return "\n".join(lines) + "\n"


def write_forms(prefix, counts, taxa, samples, text):
    with open(f"{prefix}.csv", "w") as out:
        out.write(text)
    with gzip.open(f"{prefix}.csv.gz", "wt", compresslevel=6) as out:
        out.write(text)
    with biom_open(f"{prefix}.biom", "w") as out:
        Table(counts.astype(float), taxa, samples).to_hdf5(out, "richnull bench")


folder, name = sys.argv[1], sys.argv[2]
if sys.argv[3] == "--csv":
    # The CSV as R wrote it, its names quoted.
    counts, taxa, samples = read_csv(sys.argv[4])
    with open(sys.argv[4]) as original:
        text = original.read()
else:
    counts, taxa, samples = random_table(*map(int, sys.argv[3:6]), float(sys.argv[6]))
    text = csv_text(counts, taxa, samples)
write_forms(f"{folder}/{name}", counts, taxa, samples, text)
tiny = numpy.array([[1]])
write_forms(f"{folder}/tiny", tiny, ["a"], ["S1"], csv_text(tiny, ["a"], ["S1"]))
names = sum(len(n.encode()) for n in taxa + samples)
print(int((counts > 0).sum()), int(counts.sum()), names)
