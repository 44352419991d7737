#pragma once

#include "data/dataset.h"

namespace richnull::r {

// Throws RunError naming the limit and the fast method when the table is beyond what the
// classic method places: richnull's own limits.
void check_classic_table(const DataSet& data);

}  // namespace richnull::r
