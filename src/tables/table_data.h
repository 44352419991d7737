#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "tables/community_table.h"
#include "tables/groups_file.h"

namespace richnull {

// A community table made into the data set that the samplers take, with the names that
// the results carry and the richness observed in the table.
//
// The groups are numbered in the order of their first appearance among the table's
// samples. The samplers take groups of consecutive samples, so with groups the data set
// holds the samples group by group: those of the first group, in the table's order, then
// those of the second, and so on, and last the samples in no group. The results keep the
// table's order: results_order gives the data set's sample of each of the table's, and
// is empty where the two orders are one (no groups, or groups that are runs of samples in
// that order). The species keep the table's order.
struct TableData {
  DataSet data;
  std::vector<std::string> sample_names;    // in the data set's order
  std::vector<std::int32_t> table_sample;   // the table's index of each sample of the data set
  std::vector<std::string> group_names;     // in group order
  std::vector<std::int32_t> observed;       // richness of each sample, then of each group, in the data set's order
  std::vector<std::int32_t> results_order;  // the data set's index of each sample of the table; empty: the same
};

// groups may be null: then the data set has no groups.
TableData table_data(const CommunityTable& table, const SampleGroups* groups);

// The data set of the table's margins: the samples in the given order (table indexes),
// groups of the given sizes, the species in table order. The one place where a table
// becomes a DataSet. Throws RunError naming a sample or species with more individuals
// than a DataSet's counts hold.
DataSet to_data_set(const CommunityTable& table, const std::vector<std::int32_t>& order,
                    const std::vector<std::int64_t>& sample_sizes, const std::vector<std::int64_t>& abundances,
                    const std::vector<std::int32_t>& group_sizes);

}  // namespace richnull
