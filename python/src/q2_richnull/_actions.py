"""The plugin's actions: the summary as an artifact, and a visualization of it."""

import html
import os

import biom
import pandas as pd
import qiime2

from richnull._functions import summary_and_plot


def _groups(groups):
    return None if groups is None else groups.to_series()


def summarize(table: biom.Table, groups: qiime2.CategoricalMetadataColumn = None, iterations: int = 10000,
              seed: int = None, threads: int = 1, exact: bool = True) -> pd.DataFrame:
    summary, _ = summary_and_plot(table, _groups(groups), iterations, seed, threads, exact, "fast", None, False)
    return summary


def null_richness(output_dir: str, table: biom.Table, groups: qiime2.CategoricalMetadataColumn = None,
                  iterations: int = 10000, seed: int = None, threads: int = 1, exact: bool = True) -> None:
    summary, svg = summary_and_plot(table, _groups(groups), iterations, seed, threads, exact, "fast", None, True)
    summary.to_csv(os.path.join(output_dir, "summary.tsv"), sep="\t", na_rep="NA")
    with open(os.path.join(output_dir, "plot.svg"), "w", encoding="utf-8") as file:
        file.write(svg)
    seed_line = f"seed {summary.attrs['seed']}, " if summary.attrs["seed"] is not None else ""
    page = f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>richnull: null richness</title>
<style>body {{ font-family: sans-serif; margin: 1em 2em; }} table {{ border-collapse: collapse; font-size: 90%; }}
td, th {{ border: 1px solid #ccc; padding: 2px 6px; text-align: right; }}</style></head>
<body>
<h1>Richness against its null distribution</h1>
<p>{html.escape(seed_line)}{summary.attrs['iterations']} random placements of every individual over the
samples, keeping each feature's frequency and each sample's size.
<a href="summary.tsv">summary.tsv</a>, <a href="plot.svg">plot.svg</a></p>
<div>{svg[svg.find('<svg'):] if '<svg' in svg else ''}</div>
{summary.to_html(na_rep="NA", float_format=lambda x: f"{x:.6f}")}
</body></html>
"""
    with open(os.path.join(output_dir, "index.html"), "w", encoding="utf-8") as file:
        file.write(page)
