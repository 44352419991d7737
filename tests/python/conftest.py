"""Shared fixtures: the biom-format example table, the installed package (from PYTHONPATH,
as python_package_test.sh installs it) and richnull-batch."""

import os
import pathlib
import subprocess

import numpy as np
import pandas as pd
import pytest


@pytest.fixture(scope="session")
def batch():
    path = os.environ.get("RICHNULL_BATCH")
    if not path or not pathlib.Path(path).is_file():
        pytest.skip("RICHNULL_BATCH does not name richnull-batch")
    return path


def run_batch(batch, *args, timeout=60):
    return subprocess.run([batch, *map(str, args)], check=True, capture_output=True, text=True, timeout=timeout)


# biom-format's rich_sparse_otu_table: 5 OTUs x 6 samples, 27 reads, two body sites.
RICH_OTUS = ["GG_OTU_1", "GG_OTU_2", "GG_OTU_3", "GG_OTU_4", "GG_OTU_5"]
RICH_SAMPLES = ["Sample1", "Sample2", "Sample3", "Sample4", "Sample5", "Sample6"]
RICH_COUNTS = np.array([[0, 0, 1, 0, 0, 0],
                        [5, 1, 0, 2, 3, 1],
                        [0, 0, 1, 4, 0, 2],
                        [2, 1, 1, 0, 0, 1],
                        [0, 1, 1, 0, 0, 0]], dtype=float)
RICH_SITES = ["gut", "gut", "gut", "skin", "skin", "skin"]


@pytest.fixture(scope="session")
def rich_frame():
    """The example as ecologists' DataFrame: samples as rows."""
    return pd.DataFrame(RICH_COUNTS.T, index=RICH_SAMPLES, columns=RICH_OTUS)


@pytest.fixture(scope="session")
def rich_biom():
    biom = pytest.importorskip("biom")
    metadata = [{"BODY_SITE": site} for site in RICH_SITES]
    return biom.Table(RICH_COUNTS, RICH_OTUS, RICH_SAMPLES, sample_metadata=metadata)
