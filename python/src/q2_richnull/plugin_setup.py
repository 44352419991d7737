"""Registers q2-richnull with QIIME 2 (through the qiime2.plugins entry point)."""

import pandas as pd
import qiime2
from q2_types.feature_table import FeatureTable, Frequency
from qiime2.plugin import Bool, Categorical, Citations, Int, MetadataColumn, Plugin, Range

from . import __version__
from ._actions import null_richness, summarize
from ._formats import RichnessSummary, RichnessSummaryDirFmt, RichnessSummaryFormat, write_summary

plugin = Plugin(
    name="richnull",
    version=__version__,
    website="https://richnull.invalid",
    package="q2_richnull",
    description="Null distributions of richness: every individual of a feature table is placed at random over "
                "the samples many times, keeping each feature's frequency and each sample's size, and each "
                "sample's and group's observed richness is set against the null and the exact distributions.",
    short_description="Null distributions of richness by random placement of individuals.",
    citations=Citations.load("citations.bib", package="q2_richnull"),
)

_parameters = {
    "groups": MetadataColumn[Categorical],
    "iterations": Int % Range(0, 2**31),
    "seed": Int % Range(0, 2**64),
    "threads": Int % Range(1, None),
    "exact": Bool,
}
_descriptions = {
    "groups": "The group of each sample; samples without one are in no group.",
    "iterations": "Random placements; 0 for the exact distribution alone.",
    "seed": "Seed of the generator (default: a fresh one); the same seed gives richnull-batch's numbers.",
    "threads": "Threads for the placements.",
    "exact": "Add the exact distribution's quantiles and p-values.",
}

plugin.register_formats(RichnessSummaryFormat, RichnessSummaryDirFmt)
plugin.register_semantic_types(RichnessSummary)
plugin.register_semantic_type_to_format(RichnessSummary, artifact_format=RichnessSummaryDirFmt)


@plugin.register_transformer
def _summary_to_format(table: pd.DataFrame) -> RichnessSummaryFormat:
    result = RichnessSummaryFormat()
    write_summary(table, str(result))
    return result


@plugin.register_transformer
def _format_to_metadata(summary: RichnessSummaryFormat) -> qiime2.Metadata:
    return qiime2.Metadata.load(str(summary))


@plugin.register_transformer
def _format_to_frame(summary: RichnessSummaryFormat) -> pd.DataFrame:
    return qiime2.Metadata.load(str(summary)).to_dataframe()


plugin.visualizers.register_function(
    function=null_richness,
    inputs={"table": FeatureTable[Frequency]},
    parameters=_parameters,
    input_descriptions={"table": "Counts of individuals (reads) of each feature in each sample."},
    parameter_descriptions=_descriptions,
    name="Null richness",
    description="The summary table and the plot of every sample's and group's richness against its null "
                "distribution.",
)

plugin.methods.register_function(
    function=summarize,
    inputs={"table": FeatureTable[Frequency]},
    parameters=_parameters,
    outputs=[("summary", RichnessSummary)],
    input_descriptions={"table": "Counts of individuals (reads) of each feature in each sample."},
    parameter_descriptions=_descriptions,
    output_descriptions={"summary": "The summary, one line per sample and group; view it with qiime metadata "
                                    "tabulate."},
    name="Null richness summary",
    description="The summary of every sample's and group's richness against its null distribution, as metadata.",
)
