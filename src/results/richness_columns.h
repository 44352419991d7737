#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace richnull {

// One column of a results file: its header word and the individuals it covers.
struct RichnessColumn {
  std::string name;       // SAMPLE_i or GROUP_j
  std::int64_t size = 0;  // individuals in the sample, or in all samples of the group
};

// The columns of the data set's results file, in file order: the samples, then the groups
// of consecutive samples.
std::vector<RichnessColumn> richness_columns(const DataSet& data);

// The sizes of the columns, in their order.
std::vector<std::int64_t> column_sizes(const std::vector<RichnessColumn>& columns);

}  // namespace richnull
