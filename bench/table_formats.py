"""Writes one microbiome table of GlobalPatterns' size in the forms bench/tables.sh times:
a sites-rows CSV, the same gzip-compressed, and BIOM 2.1 (HDF5), with biom-format.
  python3 bench/table_formats.py FOLDER SAMPLES TAXA READS PERCENT
"""
import gzip
import sys

import numpy
from biom.table import Table
from biom.util import biom_open

folder, samples, taxa, reads, percent = sys.argv[1], *map(int, sys.argv[2:5]), float(sys.argv[5])
generator = numpy.random.default_rng(1)
# Each sample holds its share of the reads over a few per cent of the taxa, with the
# long-tailed abundances of 16S tables.
counts = numpy.zeros((taxa, samples), dtype=numpy.int64)
present = max(1, int(taxa * percent / 100))
for s in range(samples):
    where = generator.choice(taxa, present, replace=False)
    weights = generator.pareto(1.2, present) + 1e-3
    counts[where, s] = generator.multinomial(reads // samples, weights / weights.sum())
sample_ids = [f"S{s + 1}" for s in range(samples)]
taxon_ids = [f"OTU{t + 1}" for t in range(taxa)]
lines = ["," + ",".join(taxon_ids)]
for s in range(samples):
    lines.append(sample_ids[s] + "," + ",".join(map(str, counts[:, s])))
text = "\n".join(lines) + "\n"
with open(f"{folder}/table.csv", "w") as out:
    out.write(text)
with gzip.open(f"{folder}/table.csv.gz", "wt", compresslevel=6) as out:
    out.write(text)
table = Table(counts.astype(float), taxon_ids, sample_ids)
with biom_open(f"{folder}/table.biom", "w") as out:
    table.to_hdf5(out, "richnull bench")
print(int((counts > 0).sum()), int(counts.sum()))
