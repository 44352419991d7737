#pragma once

#include <iosfwd>
#include <vector>

#include "data/dataset.h"
#include "results/richness_columns.h"

namespace richnull {

// The key of a plain results file or data file made from a table: tab-separated, a
// header line, then one line per column with its header word (SAMPLE_i or GROUP_j), its
// kind (sample or group), its name in the user's files and, for a sample, its group's
// name (empty without groups). The columns come in their order, the samples first: as
// many as the data set has.
void write_columns_key(std::ostream& out, const std::vector<RichnessColumn>& columns, const DataSet& data);

}  // namespace richnull
