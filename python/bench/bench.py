"""Benchmarks of the Python package, side by side in one run.

Speed: the forest census (vegan's BCI, 50 plots x 225 species, 5 groups of 10 plots),
10000 placements on one thread, richnull.null_richness against SciPy's
random_table(...).rvs, the same null model (a random table with both margins fixed), as
a SciPy user would run it: one rvs call for all tables (SciPy's own choice of sampler),
the richness of every plot and group counted by numpy at once; and as fast as SciPy
gets, the same in blocks of SCIPY_BLOCK tables a call; the target is judged against the
faster. Beside them richnull-batch -j 1 on the same table and groups, whose time less
the binding's shows what the binding itself costs. Rounds interleaved A B C A B C, after one untimed call of
each (imports, first-call costs). Each time twice: wall seconds, and CPU seconds (the
calling thread's for richnull and SciPy, both single-threaded here; the child's user and
system time for richnull-batch), which a machine busy with other work disturbs less.

Memory: phyloseq's GlobalPatterns as a biom.Table (26 samples x 19216 taxa), the peak
memory of richness_summary(..., exact=False) beyond what the interpreter and the table
already hold, against the bytes of the table's non-zero cells. Each figure in a fresh
interpreter whose modules were loaded on a tiny table, so that no memory freed by an
earlier call on the big one flatters it.

Needs the installed package (PYTHONPATH), R with vegan and phyloseq (Debian: r-cran-vegan,
r-bioc-phyloseq) to export the two data sets, and richnull-batch (RICHNULL_BATCH, else
build/release/src/batch/richnull-batch).
Usage: /usr/bin/python3 python/bench/bench.py [ROUNDS]
"""

import json
import os
import platform
import resource
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
import pandas as pd
import scipy
import scipy.stats

import richnull

ITERATIONS = 10000
# SciPy's tables a call when they come in blocks: 100 tables (8.6 MB) stay in cache while
# they are counted; one call of 10000 writes 860 MB to memory and reads it back, about
# twice the time (blocks of 10 to 100 measured alike, 250 slower, 1000 as one call).
SCIPY_BLOCK = 100
BATCH_PROGRAM = os.environ.get("RICHNULL_BATCH", os.path.join(os.path.dirname(__file__), "..", "..", "build",
                                                               "release", "src", "batch", "richnull-batch"))


def export(folder):
    script = f"""
    data(BCI, package = "vegan")
    write.csv(BCI, "{folder}/bci.csv")
    suppressPackageStartupMessages(library(phyloseq))
    data(GlobalPatterns)
    m <- as(otu_table(GlobalPatterns), "matrix")
    cells <- which(m > 0, arr.ind = TRUE)
    write.table(cbind(cells - 1, m[cells]), "{folder}/gp_cells.tsv", row.names = FALSE, col.names = FALSE)
    writeLines(rownames(m), "{folder}/gp_taxa.txt"); writeLines(colnames(m), "{folder}/gp_samples.txt")
    """
    subprocess.run(["Rscript", "-e", script], check=True, capture_output=True)


def scipy_null(counts, group_size, iterations, seed, block=None):
    """The same null rows with SciPy: random tables with the plots' sizes and the species'
    abundances, richness counted per plot and per group of group_size consecutive plots.
    block=None: all tables in one rvs call (10000 x 50 x 225 int64 is 860 MB); else block
    tables per call, each block counted while it is in cache."""
    rng = np.random.default_rng(seed)
    distribution = scipy.stats.random_table(counts.sum(axis=1), counts.sum(axis=0), seed=rng)
    plots, species = counts.shape
    block = block or iterations
    rows = np.empty((iterations, plots + plots // group_size), dtype=np.int64)
    for start in range(0, iterations, block):
        tables = distribution.rvs(size=min(block, iterations - start))
        grouped = tables.reshape(len(tables), plots // group_size, group_size, species).any(axis=2)
        rows[start:start + len(tables), :plots] = np.count_nonzero(tables, axis=2)
        rows[start:start + len(tables), plots:] = np.count_nonzero(grouped, axis=2)
    return rows


def batch_null(folder, seed):
    """richnull-batch on one thread, its rows written to a file."""
    subprocess.run([BATCH_PROGRAM, "-q", "-j", "1", "--format", "sites-rows", "--groups", f"{folder}/groups.tsv",
                    "-n", str(ITERATIONS), "--seed", str(seed), f"{folder}/bci.tsv", f"{folder}/rows.tsv"],
                   check=True, capture_output=True)


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def timed(work, cpu_clock=time.thread_time):
    """work()'s result, its wall seconds and its CPU seconds by cpu_clock."""
    wall, cpu = time.perf_counter(), cpu_clock()
    result = work()
    return result, time.perf_counter() - wall, cpu_clock() - cpu


def speed(folder, rounds):
    bci = pd.read_csv(f"{folder}/bci.csv", index_col=0)
    groups = np.repeat([f"block{i}" for i in range(1, 6)], 10)
    counts = bci.to_numpy()
    table = bci.copy()
    table.index.name = "plot"
    table.to_csv(f"{folder}/bci.tsv", sep="\t")
    pd.DataFrame({"plot": bci.index, "group": groups}).to_csv(f"{folder}/groups.tsv", sep="\t", index=False)
    runs = {
        "richnull": lambda r: richnull.null_richness(bci, groups=groups, iterations=ITERATIONS, seed=r, threads=1),
        "scipy": lambda r: scipy_null(counts, 10, ITERATIONS, r),
        "scipy_blocks": lambda r: scipy_null(counts, 10, ITERATIONS, r, SCIPY_BLOCK),
        "batch": lambda r: batch_null(folder, r),
    }
    clocks = {"richnull": time.thread_time, "scipy": time.thread_time, "scipy_blocks": time.thread_time,
              "batch": children_cpu}
    for name, run in runs.items():
        run(rounds)  # untimed
    times = {name: {"wall": [], "cpu": []} for name in runs}
    for r in range(rounds):
        results = {}
        for name, run in runs.items():
            results[name], wall, cpu = timed(lambda: run(r), clocks[name])
            times[name]["wall"].append(wall)
            times[name]["cpu"].append(cpu)
        ours = results["richnull"]
        # Both are the same null model: their means agree to the Monte Carlo error.
        for theirs in ("scipy", "scipy_blocks"):
            assert np.allclose(ours.to_numpy().mean(axis=0), results[theirs].mean(axis=0), atol=0.5)
        batch_rows = pd.read_csv(f"{folder}/rows.tsv", sep="\t")
        assert np.array_equal(batch_rows[[str(c) for c in ours.columns]].to_numpy(), ours.to_numpy()), \
            "richnull-batch's rows differ"
    return times


MEMORY_PROBE = r"""
import json, sys
import numpy as np, scipy.sparse, biom, richnull
folder, work = sys.argv[1], sys.argv[2]
cells = np.loadtxt(f"{folder}/gp_cells.tsv", dtype=np.int64)
taxa = open(f"{folder}/gp_taxa.txt").read().split()
samples = open(f"{folder}/gp_samples.txt").read().split()
matrix = scipy.sparse.csr_matrix((cells[:, 2].astype(float), (cells[:, 0], cells[:, 1])), shape=(len(taxa), len(samples)))
del cells
table = biom.Table(matrix, taxa, samples)
del matrix
tiny = biom.Table(np.array([[1.0, 2.0], [0.0, 3.0]]), ["a", "b"], ["s", "t"])
richnull.richness_summary(tiny, iterations=10, seed=1, exact=False, threads=2)  # every module loaded
def status(field):
    for line in open("/proc/self/status"):
        if line.startswith(field):
            return int(line.split()[1]) * 1024
before = status("VmRSS:")
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")  # the peak resident size starts again from here
if work == "summary":
    richnull.richness_summary(table, iterations=10000, seed=1, exact=False, threads=2)
else:
    richnull._inputs.community(table)
data = table.matrix_data
print(json.dumps({"before": before, "extra": status("VmHWM:") - before, "nnz": int(data.nnz),
                  "reads": float(data.sum()), "cell_bytes": int(data.data.nbytes + data.indices.nbytes),
                  "shape": list(table.shape)}))
"""


def memory(folder):
    probes = {}
    for work in ("summary", "conversion"):
        run = subprocess.run([sys.executable, "-c", MEMORY_PROBE, folder, work], check=True, capture_output=True,
                             text=True)
        probes[work] = json.loads(run.stdout)
    probe = probes["summary"]
    probe["conversion"] = probes["conversion"]["extra"]
    return probe


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    with tempfile.TemporaryDirectory() as folder:
        export(folder)
        times = speed(folder, rounds)
        probe = memory(folder)
    print(f"machine: {platform.processor() or platform.machine()}, {os.cpu_count()} cores, load average "
          f"{os.getloadavg()[0]:.1f}; Python {platform.python_version()}, numpy {np.__version__}, "
          f"SciPy {scipy.__version__}")
    print(f"BCI, 10000 placements, 5 groups, one thread ({rounds} interleaved rounds, median seconds):")
    labels = {"richnull": "richnull.null_richness", "scipy": "scipy random_table + numpy, one call",
              "scipy_blocks": f"the same, {SCIPY_BLOCK} tables a call", "batch": "richnull-batch -j 1"}
    for clock in ("wall", "cpu"):
        medians = {name: statistics.median(runs[clock]) for name, runs in times.items()}
        for name, label in labels.items():
            all_times = ", ".join(f"{t:.3f}" for t in times[name][clock])
            print(f"  {clock:4} {label:38} {medians[name]:8.3f}   (all: {all_times})")
        single, fastest = (medians[name] / medians["richnull"] for name in ("scipy", "scipy_blocks"))
        ratio = min(single, fastest)
        print(f"  {clock:4} ratio to SciPy's faster form {ratio:.1f}x (to one call {single:.1f}x; target: at least "
              f"20x): {'met' if ratio >= 20 else 'missed'}; richnull-batch / richnull.null_richness "
              f"{medians['batch'] / medians['richnull']:.2f}")
    extra = probe["extra"]
    ratio = extra / probe["cell_bytes"]
    print(f"GlobalPatterns as a biom.Table, {probe['shape'][0]} taxa x {probe['shape'][1]} samples, "
          f"{probe['nnz']} non-zero cells ({probe['cell_bytes']} bytes: values and indices), "
          f"{probe['reads']:.0f} reads:")
    print(f"  richness_summary(exact=False, iterations=10000): peak {extra / 2**20:.1f} MiB beyond the "
          f"{probe['before'] / 2**20:.1f} MiB already resident, {ratio:.2f}x the non-zero cells "
          f"(target: at most 3x): {'met' if ratio <= 3 else 'missed'}")
    print(f"  of which the table's conversion for the core: {probe['conversion'] / 2**20:.1f} MiB, "
          f"{probe['conversion'] / probe['cell_bytes']:.2f}x the non-zero cells")


if __name__ == "__main__":
    main()
