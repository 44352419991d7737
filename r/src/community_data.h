#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/dataset.h"

namespace richnull::r {

// The data set of a community table's margins, as the engine takes it: the individuals
// of each site, the sites already ordered group by group so that group_sizes[g]
// consecutive sites make group g (sites after the last group belong to none), and the
// individuals of each species. R has checked every cell, so the margins are whole numbers
// of at least 0 with one total. Throws RunError when the table is beyond what
// richnull-batch places.
DataSet community_data(const std::vector<double>& site_sizes, const std::vector<double>& abund,
                       const std::vector<std::string>& species, const std::vector<std::int32_t>& group_sizes);

// Throws RunError naming the limit and the fast method when the table is beyond what the
// classic method places: richnull's own limits.
void check_classic_table(const DataSet& data);

}  // namespace richnull::r
