#pragma once

#include <string>

#include "results/results.h"

namespace richnull {

// The layout of a results file of richnull-batch, told by its name: comma-separated for
// a name ending in .csv, tab-separated for .tsv (in any case), both with the names of
// the samples and groups in the header and no separator after the last field; otherwise
// the interactive program's layout, SAMPLE_i and GROUP_j each followed by one blank.
enum class ResultsLayout { plain, csv, tsv };

ResultsLayout results_layout(const std::string& filename);
RowFormat row_format(ResultsLayout layout);

// The file next to a plain results file (or plain data file) that maps its SAMPLE_i and
// GROUP_j to the names of the user's files: NAME.columns.tsv.
std::string columns_key_name(const std::string& filename);
// The observed richness that --write-data puts beside a plain data file, in the results
// layout that --observed reads: NAME.observed.txt.
std::string observed_name(const std::string& filename);

}  // namespace richnull
