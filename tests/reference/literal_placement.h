#pragma once

#include <cstdint>

#include "dialogue/dataset.h"
#include "random/richnessrow.h"
#include "reference/plain_ran2.h"

namespace richnull::reference {

// One iteration of the random placement written as plainly as it can be: a pool entry per
// individual, a freshly cleared species-by-sample matrix, the rejection loop with both
// draws on every attempt, and the two tallies by scanning the matrix.
RichnessRow literalplacement(const DataSet& data, PlainRan2& ran2, std::int32_t* idum);

}  // namespace richnull::reference
