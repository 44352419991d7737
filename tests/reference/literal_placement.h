#pragma once

#include <cstdint>
#include <vector>

#include "data/dataset.h"
#include "random/richness_row.h"
#include "reference/plain_ran2.h"

namespace richnull::reference {

// One iteration of the random placement written as plainly as it can be: a pool entry per
// individual, a freshly cleared species-by-sample matrix, the rejection loop with both
// draws on every attempt, and the two tallies by scanning the matrix. cells, when given,
// receives the matrix: the individuals of each species in each sample.
RichnessRow literal_placement(const DataSet& data, PlainRan2& ran2, std::int32_t* idum,
                              std::vector<std::vector<std::int32_t>>* cells = nullptr);

}  // namespace richnull::reference
