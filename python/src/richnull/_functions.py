"""The package's functions, with the names and meanings of the R package's."""

import os

import numpy as np
import pandas as pd

from . import _core
from ._inputs import community, whole_number, whole_numbers

_MAX_FAST_SEED = 2**64 - 1
# The classic method's seeds are richnull-batch's: 0, positive words and -2^31 would all
# start its generator as -1 does.
_CLASSIC_SEEDS = (-(2**31 - 1), -1)
_MAX_ITERATIONS = 2**31 - 1


def _threads(threads):
    if threads is None:
        try:
            return max(len(os.sched_getaffinity(0)), 1)
        except AttributeError:
            return max(os.cpu_count() or 1, 1)
    return whole_number(threads, "threads", 1, 4096)


def _seed(seed, method):
    """An integer seed for the method: the one given, one draw from a numpy Generator, or
    one from the system's entropy."""
    low, high = _CLASSIC_SEEDS if method == "classic" else (0, _MAX_FAST_SEED)
    if seed is None:
        seed = np.random.default_rng()
    if isinstance(seed, np.random.Generator):
        return int(seed.integers(low, high, endpoint=True, dtype=np.int64 if method == "classic" else np.uint64))
    return whole_number(seed, "seed", low, high)


def _memory_budget():
    """A quarter of the machine's memory, richnull-batch's own budget for the fast
    method's working tables, so that both choose the same way of placing."""
    try:
        return os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") // 4
    except (ValueError, OSError, AttributeError):
        return 0


def _place(table, iterations, seed, threads, method):
    if method not in ("fast", "classic"):
        raise ValueError(f'method must be "fast" or "classic", not {method!r}')
    iterations = whole_number(iterations, "iterations", 1, _MAX_ITERATIONS)
    seed = _seed(seed, method)
    rows = _core.place(table, method, seed, iterations, _threads(threads), _memory_budget())
    return rows, seed


def null_richness(counts, groups=None, iterations=10000, seed=None, threads=None, method="fast", samples_axis=None):
    """Richness of every sample and group in `iterations` random placements of all
    individuals over the samples, keeping every taxon's abundance and every sample's size.

    counts: samples x taxa (a numpy array, a DataFrame indexed by sample, a scipy.sparse
    matrix, an AnnData), or taxa x samples (a biom.Table); samples_axis overrides it.
    groups: one group per sample (array or Series; missing values leave a sample in no
    group), or the name of a sample metadata column of a biom.Table or an AnnData.
    seed: 0 to 2**64 - 1 (the classic method: -2147483647 to -1) or a numpy Generator;
    with the same table, groups and seed the rows are richnull-batch's.

    Returns a DataFrame, one row per placement and one int32 column per sample, then per
    group; attrs holds the seed and the method.
    """
    data = community(counts, groups, samples_axis)
    rows, seed = _place(data.table, iterations, seed, threads, method)
    result = pd.DataFrame(rows, columns=pd.Index(data.labels, dtype=object), copy=False)
    result.attrs.update(seed=seed, method=method)
    return result


_INTEGER_COLUMNS = ("size", "observed", "q025_exact", "median_exact", "q975_exact")


def richness_summary(counts, groups=None, iterations=10000, seed=None, threads=None, exact=True, method="fast",
                     samples_axis=None):
    """richnull-batch's --summary of null_richness(): per sample and group (the index), its
    size, the null distribution's mean, sd and quantiles, the exact expectation and sd, the
    observed richness with its z and Monte Carlo p-values and their standard errors, and
    with exact=True the exact distribution's quantiles, p-values, mid-p and probit SES.
    iterations=0 gives the exact distribution's columns alone.
    """
    return summary_and_plot(counts, groups, iterations, seed, threads, exact, method, samples_axis, plot=False)[0]


def summary_and_plot(counts, groups, iterations, seed, threads, exact, method, samples_axis, plot):
    """richness_summary()'s table and, with plot, richnull-batch's --plot of it: an SVG
    picture of every column's null distribution against the exact band over sizes."""
    data = community(counts, groups, samples_axis)
    threads = _threads(threads)
    if iterations == 0:
        rows, seed = None, None
    else:
        rows, seed = _place(data.table, iterations, seed, threads, method)
    names, values, svg = _core.summarize(data.table, rows, bool(exact) or rows is None, threads, plot)
    table = pd.DataFrame(dict(zip(names, values)), index=pd.Index(data.labels, dtype=object, name="name"))
    for name in _INTEGER_COLUMNS:
        if name in table:
            table[name] = table[name].astype(np.int64)
    table.insert(0, "column", data.table.names)
    table.attrs.update(seed=seed, method=method, iterations=int(iterations))
    return table, svg


def expected_richness(counts, sizes=None, samples_axis=None):
    """The exact mean and sd of the richness of a uniformly random subset of the
    individuals of each size: by default each sample's size, indexed by sample."""
    data = community(counts, None, samples_axis)
    if sizes is None:
        index = pd.Index(data.sample_labels, dtype=object, name="name")
        sizes = np.asarray(data.table.sizes, dtype=np.int64)
    else:
        index = sizes.index if isinstance(sizes, pd.Series) else None
        sizes = whole_numbers(sizes, "sizes", 0, data.table.individuals)
    expected, sd = _core.expected_richness(data.table, sizes.tolist(), _threads(None))
    return pd.DataFrame({"size": sizes, "expected": expected, "sd": sd}, index=index)


def exact_distribution(counts, sizes, samples_axis=None):
    """The exact distribution of richness of a uniformly random subset of each size, as
    richnull-batch's --pmf: one row per size and richness of chance above 0 (below about
    1e-300 a chance may show as 0 and be left out)."""
    data = community(counts, None, samples_axis)
    sizes = whole_numbers(sizes, "sizes", 0, data.table.individuals)
    parts = []
    for size, first, probabilities in _core.exact_distribution(data.table, sizes.tolist()):
        parts.append(pd.DataFrame({"size": np.full(len(probabilities), size, dtype=np.int64),
                                   "richness": np.arange(first, first + len(probabilities), dtype=np.int64),
                                   "probability": probabilities}))
    return pd.concat(parts, ignore_index=True)
