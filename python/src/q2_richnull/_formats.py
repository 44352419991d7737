"""The summary as a QIIME 2 artifact: a tab-separated file that is QIIME 2 metadata, so
that `qiime metadata tabulate` shows it."""

import qiime2
import qiime2.plugin.model as model
from qiime2.plugin import SemanticType

RichnessSummary = SemanticType("RichnessSummary")

_HEADER_START = "id\tcolumn\tsize\t"


class RichnessSummaryFormat(model.TextFileFormat):
    """richness_summary()'s table, one line per sample and group, ids first; empty cells
    where a value is undefined."""

    def _validate_(self, level):
        with self.open() as file:
            if not file.readline().startswith(_HEADER_START):
                raise model.ValidationError(f"the first line does not start with {_HEADER_START!r}")
        qiime2.Metadata.load(str(self))


RichnessSummaryDirFmt = model.SingleFileDirectoryFormat("RichnessSummaryDirFmt", "summary.tsv",
                                                        RichnessSummaryFormat)


def write_summary(table, path):
    """Writes the table, its index as the ids, as RichnessSummaryFormat."""
    frame = table.copy()
    frame.index = summary_ids(table)
    frame.index.name = "id"
    frame.to_csv(path, sep="\t", na_rep="", float_format="%.17g")


def summary_ids(table):
    """The lines' ids: the samples' and groups' names, a group's prefixed with "group "
    where a sample has the same name, since metadata ids are unique."""
    samples = {name for name, column in zip(table.index, table["column"]) if column.startswith("SAMPLE_")}
    return [f"group {name}" if column.startswith("GROUP_") and str(name) in map(str, samples) else str(name)
            for name, column in zip(table.index, table["column"])]
