"""The q2-richnull plugin in QIIME 2 itself: through the Artifact API on a .qza made here,
and through `qiime richnull ...` where q2cli is installed."""

import os
import shutil
import subprocess
import zipfile

import pandas as pd
import pytest

from conftest import RICH_SAMPLES, RICH_SITES

qiime2 = pytest.importorskip("qiime2", reason="QIIME 2 is not installed (Debian: qiime, q2-types, q2cli)")
pytest.importorskip("q2_types", reason="q2-types is not installed")

ITERATIONS = 300


@pytest.fixture(scope="module")
def table_artifact(rich_biom):
    return qiime2.Artifact.import_data("FeatureTable[Frequency]", rich_biom)


@pytest.fixture(scope="module")
def body_site():
    ids = pd.Index(RICH_SAMPLES, name="sample-id")
    return qiime2.CategoricalMetadataColumn(pd.Series(RICH_SITES, index=ids, name="BODY_SITE"))


@pytest.fixture(scope="module")
def expected(rich_biom):
    import richnull
    return richnull.richness_summary(rich_biom, groups="BODY_SITE", iterations=ITERATIONS, seed=3, threads=1)


def test_the_method_gives_the_summary_as_metadata(table_artifact, body_site, expected):
    from qiime2.plugins import richnull as q2_richnull

    (summary,) = q2_richnull.methods.summarize(table=table_artifact, groups=body_site, iterations=ITERATIONS, seed=3)
    assert str(summary.type) == "RichnessSummary"
    metadata = summary.view(qiime2.Metadata).to_dataframe()
    assert list(metadata.index) == RICH_SAMPLES + ["gut", "skin"]
    assert metadata["observed"].tolist() == [2, 3, 4, 2, 1, 3, 5, 3]
    for column in ("mean", "p_lower", "p_upper_exact", "expected"):
        assert metadata[column].tolist() == pytest.approx(expected[column].tolist(), abs=1e-12)


def test_the_visualizer_shows_the_summary_and_the_plot(tmp_path, table_artifact, body_site, expected):
    from qiime2.plugins import richnull as q2_richnull

    (visualization,) = q2_richnull.visualizers.null_richness(table=table_artifact, groups=body_site,
                                                            iterations=ITERATIONS, seed=3)
    saved = visualization.save(str(tmp_path / "null.qzv"))
    with zipfile.ZipFile(saved) as archive:
        names = {name.split("/", 2)[-1] for name in archive.namelist()}
        assert {"index.html", "plot.svg", "summary.tsv"} <= names
        root = archive.namelist()[0].split("/")[0]
        page = archive.read(f"{root}/data/index.html").decode()
        summary = pd.read_csv(archive.open(f"{root}/data/summary.tsv"), sep="\t", index_col="name")
    assert "<svg" in page and "Sample5" in page and "seed 3" in page
    assert summary["mean"].tolist() == pytest.approx(expected["mean"].tolist(), abs=1e-12)


@pytest.mark.skipif(shutil.which("qiime") is None, reason="q2cli is not installed")
def test_the_command_line_runs_the_plugin(tmp_path, table_artifact):
    table_artifact.save(str(tmp_path / "table.qza"))
    (tmp_path / "metadata.tsv").write_text(
        "sample-id\tBODY_SITE\n" + "".join(f"{s}\t{g}\n" for s, g in zip(RICH_SAMPLES, RICH_SITES)))
    environment = dict(os.environ, HOME=str(tmp_path))
    subprocess.run(["qiime", "dev", "refresh-cache"], check=True, capture_output=True, env=environment, timeout=120)
    run = subprocess.run(
        ["qiime", "richnull", "null-richness", "--i-table", tmp_path / "table.qza", "--m-groups-file",
         tmp_path / "metadata.tsv", "--m-groups-column", "BODY_SITE", "--p-iterations", "200", "--p-seed", "1",
         "--o-visualization", tmp_path / "null.qzv"],
        capture_output=True, text=True, env=environment, timeout=120)
    assert run.returncode == 0, run.stderr
    assert (tmp_path / "null.qzv").is_file()
    run = subprocess.run(
        ["qiime", "richnull", "summarize", "--i-table", tmp_path / "table.qza", "--p-iterations", "0",
         "--o-summary", tmp_path / "summary.qza"], capture_output=True, text=True, env=environment, timeout=120)
    assert run.returncode == 0, run.stderr
    run = subprocess.run(
        ["qiime", "metadata", "tabulate", "--m-input-file", tmp_path / "summary.qza", "--o-visualization",
         tmp_path / "summary.qzv"], capture_output=True, text=True, env=environment, timeout=120)
    assert run.returncode == 0, run.stderr
