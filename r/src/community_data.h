#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace richnull::r {

// The data set of a community table, as the engine takes it: sites x species counts in R's
// column-major order, none negative (R has checked every cell), the sites already ordered
// group by group so that group_sizes[g] consecutive sites make group g; sites after the
// last group belong to none. Throws RunError when the table is beyond what richnull-batch
// places.
DataSet community_data(const int* counts, std::int32_t sites, const std::vector<std::string>& species,
                       const std::vector<std::int32_t>& group_sizes);

// Throws RunError naming the limit and the fast method when the table is beyond what the
// classic method places: richnull's own limits.
void check_classic_table(const DataSet& data);

}  // namespace richnull::r
