#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace richnull {

// One column of a results file: its header word in the plain layout, the individuals it
// covers and, for data read from a table, the sample's or group's name there.
struct RichnessColumn {
  std::string name;       // SAMPLE_i or GROUP_j
  std::int64_t size = 0;  // individuals in the sample, or in all samples of the group
  std::string label{};    // the name in the user's files; empty for a plain data file
  std::string group{};    // a sample's group: its name in the user's files, else GROUP_j; empty for none
};

// The columns of the data set's results file, in file order: the samples, then the groups
// of consecutive samples.
std::vector<RichnessColumn> richness_columns(const DataSet& data);

// The same columns labelled with the names of the samples and of the groups, in data-set
// order; empty names leave the columns unlabelled.
std::vector<RichnessColumn> named_columns(const DataSet& data, const std::vector<std::string>& sample_names,
                                          const std::vector<std::string>& group_names);

// The columns of a results file whose samples come in another order than the data set's
// (a table's, whose groups need not be runs of samples): sample column k holds the data
// set's sample order[k] and is called SAMPLE_{k+1}; the groups follow as they are. An
// empty order leaves the columns as they are.
std::vector<RichnessColumn> in_sample_order(const std::vector<RichnessColumn>& columns,
                                            std::span<const std::int32_t> order);
// One value per column (the samples', then the groups'), in the same order; none stay
// none.
std::vector<std::int32_t> in_sample_order(const std::vector<std::int32_t>& values, std::span<const std::int32_t> order);

// The header words of the columns: their names in the user's files where they have them
// and by_label is set (a .csv or .tsv results file), else SAMPLE_i and GROUP_j.
std::vector<std::string> header_words(const std::vector<RichnessColumn>& columns, bool by_label);

// The sizes of the columns, in their order.
std::vector<std::int64_t> column_sizes(const std::vector<RichnessColumn>& columns);

}  // namespace richnull
