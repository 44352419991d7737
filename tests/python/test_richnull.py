"""richnull's Python functions: the example table worked by hand, every input type giving
the same rows, richnull-batch's numbers at the same seed, exact values against exact
arithmetic, bad inputs, the GIL and Ctrl-C."""

import math
import os
import signal
import subprocess
import sys
import threading
import time
from fractions import Fraction
from itertools import product

import numpy as np
import pandas as pd
import pytest
import scipy.sparse

import richnull
from conftest import RICH_COUNTS, RICH_OTUS, RICH_SAMPLES, RICH_SITES, run_batch

GROUPS = ["gut", "skin"]


def test_the_example_table_as_worked_by_hand(rich_frame):
    summary = richnull.richness_summary(rich_frame, groups=RICH_SITES, iterations=2000, seed=11)
    assert list(summary.index) == RICH_SAMPLES + GROUPS
    assert list(summary["column"]) == [f"SAMPLE_{i}" for i in range(1, 7)] + ["GROUP_1", "GROUP_2"]
    assert list(summary["size"]) == [7, 3, 4, 6, 3, 4, 14, 13]
    assert list(summary["observed"]) == [2, 3, 4, 2, 1, 3, 5, 3]
    # A subset of 3 of the 27 reads misses an OTU of a reads with chance C(27 - a, 3) / C(27, 3).
    assert summary.loc["Sample2", "expected"] == pytest.approx(6590 / 2925, abs=1e-12)
    # Sample5 holds one OTU: three reads of one OTU, (C(12,3) + C(7,3) + C(5,3)) / C(27,3).
    assert summary.loc["Sample5", "p_lower_exact"] == pytest.approx(265 / 2925, abs=1e-12)
    assert summary.loc["Sample5", "p_lower"] == pytest.approx(265 / 2925, abs=0.02)
    assert summary.attrs["seed"] == 11
    null = richnull.null_richness(rich_frame, groups=RICH_SITES, iterations=2000, seed=11)
    assert null.dtypes.unique().tolist() == [np.dtype(np.int32)]
    # Richness is bounded by the OTUs, and a group holds at least each of its samples.
    assert null.to_numpy().max() <= 5
    assert (null["gut"] >= null[RICH_SAMPLES[:3]].max(axis=1)).all()
    assert summary.loc["Sample1", "mean"] == pytest.approx(null["Sample1"].mean(), abs=1e-12)


def every_input_type(rich_frame, rich_biom):
    anndata = pytest.importorskip("anndata")
    counts = rich_frame.to_numpy()
    obs = pd.DataFrame({"BODY_SITE": RICH_SITES}, index=RICH_SAMPLES)
    return {
        "numpy": (counts, {}),
        "numpy, taxa as rows": (counts.T.copy(), {"samples_axis": 1}),
        "numpy int64": (counts.astype(np.int64), {}),
        "DataFrame": (rich_frame, {}),
        "sparse DataFrame": (rich_frame.astype(pd.SparseDtype(float, 0)), {}),
        "csr": (scipy.sparse.csr_matrix(counts), {}),
        "csc float32": (scipy.sparse.csc_matrix(counts.astype(np.float32)), {}),
        "coo, taxa as rows": (scipy.sparse.coo_matrix(counts.T), {"samples_axis": 1}),
        "biom.Table": (rich_biom, {}),
        "AnnData": (anndata.AnnData(counts, obs=obs, var=pd.DataFrame(index=RICH_OTUS), dtype=np.float64), {}),
        "AnnData, sparse": (anndata.AnnData(scipy.sparse.csr_matrix(counts), obs=obs,
                                            var=pd.DataFrame(index=RICH_OTUS), dtype=np.float64), {}),
    }


def test_every_input_type_gives_the_same_rows(rich_frame, rich_biom):
    expected = richnull.null_richness(rich_frame, groups=RICH_SITES, iterations=200, seed=5, threads=2)
    for name, (counts, options) in every_input_type(rich_frame, rich_biom).items():
        rows = richnull.null_richness(counts, groups=RICH_SITES, iterations=200, seed=5, threads=1, **options)
        assert np.array_equal(rows.to_numpy(), expected.to_numpy()), name
        labelled = not name.startswith(("numpy", "csr", "csc", "coo"))
        assert list(rows.columns) == (RICH_SAMPLES if labelled else list(range(6))) + GROUPS, name
    # Groups named as a sample metadata column, or as a Series by sample name in any order.
    for counts in (rich_biom, every_input_type(rich_frame, rich_biom)["AnnData"][0]):
        rows = richnull.null_richness(counts, groups="BODY_SITE", iterations=200, seed=5)
        assert rows.equals(expected)
    series = pd.Series(RICH_SITES, index=RICH_SAMPLES)[::-1]
    assert richnull.null_richness(rich_frame, groups=series, iterations=200, seed=5).equals(expected)


def test_missing_groups_leave_samples_in_none(rich_frame):
    groups = pd.Series(["a", None, "a", "b", np.nan, "b"], index=RICH_SAMPLES)
    summary = richnull.richness_summary(rich_frame, groups=groups, iterations=100, seed=1, exact=False)
    assert list(summary.index) == RICH_SAMPLES + ["a", "b"]
    assert summary.loc[["a", "b"], "size"].tolist() == [11, 10]
    assert summary.loc[["a", "b"], "observed"].tolist() == [5, 3]
    assert "q025_exact" not in summary


def write_table(tmp_path, counts, samples, taxa, groups):
    table = pd.DataFrame(counts, index=samples, columns=taxa)
    table.index.name = "sample"
    table.to_csv(tmp_path / "table.tsv", sep="\t")
    pd.DataFrame({"sample": samples, "group": groups}).to_csv(tmp_path / "groups.tsv", sep="\t", index=False)


def random_table(rng, samples, taxa, mean):
    counts = rng.poisson(mean, size=(samples, taxa)) * (rng.random((samples, taxa)) < 0.4)
    counts[:, counts.sum(axis=0) == 0] = 1
    return counts


# The example, a sparse table of many taxa and a dense one of many individuals, so that
# both of the fast method's strategies run; the classic method, slow by design, on the
# example.
@pytest.mark.parametrize("shape, method, seed", [
    ((6, 5, 0.0), "fast", 2**64 - 1), ((6, 5, 0.0), "classic", -12345), ((40, 300, 3.0), "fast", 0),
    ((40, 300, 3.0), "fast", 2**64 - 1), ((12, 60, 400.0), "fast", 7)])
def test_seeds_give_richnull_batchs_numbers(tmp_path, batch, shape, method, seed):
    samples, taxa, mean = shape
    if mean == 0.0:
        counts = RICH_COUNTS.T.astype(np.int64)
        sample_names, taxon_names, groups = RICH_SAMPLES, RICH_OTUS, RICH_SITES
    else:
        counts = random_table(np.random.default_rng(samples), samples, taxa, mean)
        sample_names = [f"s{i}" for i in range(samples)]
        taxon_names = [f"t{j}" for j in range(taxa)]
        groups = [f"g{i % 3}" for i in range(samples)]
    write_table(tmp_path, counts, sample_names, taxon_names, groups)
    run_batch(batch, "-q", "--format", "sites-rows", "--groups", tmp_path / "groups.tsv", "-n", 300, "--seed", seed,
              "--method", method, "--summary", tmp_path / "summary.tsv", tmp_path / "table.tsv",
              tmp_path / "rows.tsv")
    theirs = pd.read_csv(tmp_path / "rows.tsv", sep="\t")
    frame = pd.DataFrame(counts, index=sample_names, columns=taxon_names)
    ours = richnull.null_richness(scipy.sparse.csr_matrix(counts), groups=groups, iterations=300, seed=seed,
                                  method=method, threads=2)
    ours.columns = sample_names + sorted(set(groups), key=groups.index)
    assert sorted(theirs.columns) == sorted(ours.columns)
    for column in theirs.columns:
        assert np.array_equal(theirs[column].to_numpy(), ours[column].to_numpy()), column

    summary = richnull.richness_summary(frame, groups=groups, iterations=300, seed=seed, method=method)
    batch_summary = pd.read_csv(tmp_path / "summary.tsv", sep="\t", keep_default_na=False, na_values=["NA"])
    batch_summary = batch_summary.set_index("name").loc[summary.index]
    assert list(batch_summary.columns) == list(summary.columns)
    assert (batch_summary["column"] == summary["column"]).all()
    numbers = summary.columns[1:]
    assert np.allclose(batch_summary[numbers].to_numpy(float), summary[numbers].to_numpy(float), atol=5e-7,
                       equal_nan=True)


# The fast method orders taxa of equal abundance by name, so names must reach the core as
# richnull-batch reads them from its file: UTF-8, from biom-format's array of ids as from a
# DataFrame's labels and a table's numbered columns.
def test_names_beyond_ascii_reach_the_core_as_richnull_batch_reads_them(tmp_path, batch):
    biom = pytest.importorskip("biom")
    taxa = ["z\u00e9ta", "\u00c5sa", "b\u00e4r", "\u83cc", "\U0001f9a0", "alpha", "t\u00e9", "10", "9"]
    samples = ["s\u00f8", "s\u00fc", "s3", "s4"]
    counts = np.array([[3, 3, 3, 1, 1, 1, 2, 2, 2], [1, 0, 2, 3, 3, 0, 0, 1, 2], [0, 2, 0, 1, 0, 3, 1, 0, 1],
                       [2, 1, 1, 1, 2, 2, 3, 3, 1]])
    groups = ["g1", "g1", "g2", "g2"]
    write_table(tmp_path, counts, samples, taxa, groups)
    run_batch(batch, "-q", "--format", "sites-rows", "--groups", tmp_path / "groups.tsv", "-n", 200, "--seed", 11,
              tmp_path / "table.tsv", tmp_path / "rows.tsv")
    theirs = pd.read_csv(tmp_path / "rows.tsv", sep="\t")
    table = biom.Table(counts.T.astype(float), taxa, samples)
    assert table.ids("observation").dtype.kind == "U"
    frame = pd.DataFrame(counts, index=samples, columns=taxa)
    for counts_as in (table, frame):
        ours = richnull.null_richness(counts_as, groups=groups, iterations=200, seed=11, threads=2)
        ours.columns = samples + ["g1", "g2"]
        for column in theirs.columns:
            assert np.array_equal(theirs[column].to_numpy(), ours[column].to_numpy()), (type(counts_as), column)
    # A name with a lone surrogate is no text for the core.
    surrogate = ["\ud800"] + taxa[1:]
    for counts_as in (pd.DataFrame(counts, columns=surrogate), biom.Table(counts.T.astype(float), surrogate, samples)):
        with pytest.raises(ValueError, match="the name of taxon 1 is not text that UTF-8 holds"):
            richnull.null_richness(counts_as, iterations=10, seed=1)


def test_a_generator_seed_is_one_draw_from_it(rich_frame):
    rows = richnull.null_richness(rich_frame, iterations=100, seed=np.random.default_rng(42))
    drawn = int(np.random.default_rng(42).integers(0, 2**64 - 1, endpoint=True, dtype=np.uint64))
    assert rows.attrs == {"seed": drawn, "method": "fast"}
    assert rows.equals(richnull.null_richness(rich_frame, iterations=100, seed=drawn, threads=3))
    unseeded = richnull.null_richness(rich_frame, iterations=100)
    assert 0 <= unseeded.attrs["seed"] < 2**64


# Exact arithmetic: P(taxon absent from a subset of n of N) = C(N - a, n) / C(N, n).
def exact_moments(abundances, size):
    total = sum(abundances)
    absent = [Fraction(math.comb(total - a, size), math.comb(total, size)) for a in abundances]
    mean = sum(1 - p for p in absent)
    variance = sum(p * (1 - p) for p in absent)
    for s, t in product(range(len(abundances)), repeat=2):
        if s != t:
            both = Fraction(math.comb(total - abundances[s] - abundances[t], size), math.comb(total, size))
            variance += both - absent[s] * absent[t]
    return mean, variance


def exact_pmf(abundances, size):
    """P(richness = r) by counting every way to draw size of the individuals."""
    ways = {}
    for drawn in product(*(range(a + 1) for a in abundances)):
        if sum(drawn) == size:
            richness = sum(x > 0 for x in drawn)
            ways[richness] = ways.get(richness, 0) + math.prod(math.comb(a, x) for a, x in zip(abundances, drawn))
    return {r: Fraction(w, math.comb(sum(abundances), size)) for r, w in ways.items()}


def test_exact_values_equal_exact_arithmetic(rich_frame):
    abundances = [1, 12, 7, 5, 2]
    by_sample = richnull.expected_richness(rich_frame)
    assert list(by_sample.index) == RICH_SAMPLES
    sizes = [0, 1, 3, 4, 13, 14, 26, 27]
    table = richnull.expected_richness(rich_frame, sizes=pd.Series(sizes, index=[f"n{n}" for n in sizes]))
    assert list(table.index) == [f"n{n}" for n in sizes]
    for size, expected, sd in zip(sizes, table["expected"], table["sd"]):
        mean, variance = exact_moments(abundances, size)
        assert expected == pytest.approx(float(mean), abs=1e-12)
        assert sd == pytest.approx(math.sqrt(variance), abs=1e-9)
    assert by_sample.loc["Sample1", "expected"] == pytest.approx(float(exact_moments(abundances, 7)[0]), abs=1e-12)

    pmf = richnull.exact_distribution(rich_frame, [3, 14, 27])
    for size in (3, 14, 27):
        ours = pmf[pmf["size"] == size].set_index("richness")["probability"]
        expected = exact_pmf(abundances, size)
        assert sorted(ours.index) == sorted(expected)
        for richness, chance in expected.items():
            assert ours[richness] == pytest.approx(float(chance), abs=1e-14)


@pytest.mark.parametrize("call, message", [
    (lambda t: richnull.null_richness(t.assign(GG_OTU_3=[0, 2.5, 0, 0, 0, 0])),
     'counts (sample "Sample2", taxon "GG_OTU_3"): "2.5" is not a whole number of individuals'),
    (lambda t: richnull.null_richness(t.assign(GG_OTU_3=[0, -1, 0, 0, 0, 0])),
     'counts (sample "Sample2", taxon "GG_OTU_3"): "-1" is negative'),
    (lambda t: richnull.null_richness(t.assign(GG_OTU_3=[0, np.nan, 0, 0, 0, 0])),
     'counts (sample "Sample2", taxon "GG_OTU_3"): "NaN" is a missing value'),
    (lambda t: richnull.null_richness(t.assign(GG_OTU_3=pd.array([0, None, 0, 0, 0, 0], dtype="Int64"))),
     'counts (sample "Sample2", taxon "GG_OTU_3"): "NaN" is a missing value'),
    (lambda t: richnull.null_richness(t.assign(GG_OTU_3=["0", "many", "0", "0", "0", "0"])),
     'counts (sample "Sample2", taxon "GG_OTU_3"): "many" is not a number of individuals'),
    (lambda t: richnull.null_richness(np.array([[1, 2**60]])),
     'counts (sample "0", taxon "1"): "1152921504606846976" is more individuals than a count holds exactly here'),
    (lambda t: richnull.null_richness(t.assign(GG_OTU_3=[0, 1e300, 0, 0, 0, 0])),
     'counts (sample "Sample2", taxon "GG_OTU_3"): "1e+300" is more individuals than a count holds exactly here'),
    (lambda t: richnull.null_richness(scipy.sparse.csr_matrix(t.to_numpy().T * 0.5), samples_axis=1),
     'counts (sample "2", taxon "0"): "0.5" is not a whole number'),
    (lambda t: richnull.null_richness(t > 0), "counts are True and False"),
    (lambda t: richnull.null_richness(np.zeros((2, 2, 2))), "counts must be a 2-D table"),
    (lambda t: richnull.null_richness(t.iloc[:0]), "the table has no samples or no taxa"),
    (lambda t: richnull.null_richness(t.set_axis(["a", "b", "a", "c", "d", "e"])),
     'the sample name "a" is given twice (samples 1 and 3)'),
    (lambda t: richnull.null_richness(t, groups=["gut"] * 5), "groups must give one group per sample"),
    (lambda t: richnull.null_richness(t, groups="BODY_SITE"), 'groups names the sample metadata column "BODY_SITE"'),
    (lambda t: richnull.null_richness(t, samples_axis=2), "samples_axis must be 0"),
    (lambda t: richnull.null_richness(t, seed=-1), "seed must be a whole number from 0 to 18446744073709551615"),
    (lambda t: richnull.null_richness(t, seed=2**64), "seed must be a whole number"),
    (lambda t: richnull.null_richness(t, seed=1.5), "seed must be a whole number"),
    (lambda t: richnull.null_richness(t, seed=0, method="classic"), "seed must be a whole number from -2147483647"),
    (lambda t: richnull.null_richness(t, iterations=0), "iterations must be a whole number from 1"),
    (lambda t: richnull.null_richness(t, threads=0), "threads must be a whole number from 1"),
    (lambda t: richnull.null_richness(t, method="slow"), 'method must be "fast" or "classic"'),
    (lambda t: richnull.expected_richness(t, sizes=[28]), "sizes must hold whole numbers from 0 to 27"),
    (lambda t: richnull.exact_distribution(t, [2.5]), "sizes must hold whole numbers from 0 to 27"),
])
def test_bad_inputs_raise_value_errors_that_say_what_is_wrong(rich_frame, call, message):
    with pytest.raises(ValueError) as raised:
        call(rich_frame)
    assert message in str(raised.value)


def test_a_table_that_is_not_a_table_is_a_type_error():
    with pytest.raises(TypeError, match="counts must be a 2-D numpy array"):
        richnull.null_richness([[1, 2], [3, 4]])


# biom-format and anndata take a third of a second to import: a table of neither must not
# load them, and their tables must still be known once the user has loaded them.
@pytest.mark.parametrize("make, loaded", [
    ("np.array([[1, 2], [0, 3]])", []),
    ("biom.Table(np.array([[1.0, 2.0], [0.0, 3.0]]), ['a', 'b'], ['s', 't'])", ["biom"]),
    ("anndata.AnnData(np.array([[1.0, 2.0], [0.0, 3.0]], dtype=np.float32))", ["anndata"]),
], ids=["numpy", "biom", "anndata"])
def test_tables_of_other_libraries_are_known_without_importing_them(make, loaded):
    for module in loaded:
        pytest.importorskip(module)
    script = (f"import sys, numpy as np; {''.join(f'import {m}; ' for m in loaded)}import richnull\n"
              f"rows = richnull.null_richness({make}, iterations=5, seed=1, threads=1)\n"
              "assert rows.shape == (5, 2), rows.shape\n"
              "print(' '.join(m for m in ('biom', 'anndata') if m in sys.modules))")
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=120, check=False)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == loaded


def heavy_table():
    """20 samples of 50000 reads over 2000 taxa: a few milliseconds a placement."""
    return np.random.default_rng(3).poisson(25.0, size=(20, 2000))


def test_the_gil_is_released_while_placing():
    counts = heavy_table()
    ticks = 0
    done = threading.Event()

    def place():
        richnull.null_richness(counts, iterations=256, seed=1, threads=1)
        done.set()

    worker = threading.Thread(target=place)
    started = time.monotonic()
    worker.start()
    while not done.is_set():
        ticks += 1
    worker.join()
    assert time.monotonic() - started > 0.05
    # This thread kept running while the other placed.
    assert ticks > 10000


def test_ctrl_c_raises_keyboard_interrupt_within_a_chunk():
    counts = heavy_table()
    timer = threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT))
    started = time.monotonic()
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            richnull.null_richness(counts, iterations=200000, seed=1, threads=2)
    finally:
        timer.cancel()
    assert time.monotonic() - started < 5.0
