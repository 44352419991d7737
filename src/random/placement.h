#pragma once

#include <cstdint>
#include <vector>

#include "dialogue/dataset.h"
#include "random/ran2.h"
#include "random/richnessrow.h"

namespace richnull {

// Random placement of every individual of a data set over its samples, by rejection:
// each attempt draws an individual and a sample and keeps the pair only when the sample
// has room and the individual is still unplaced. Working tables are sized once from the
// data set and reused by every iteration.
class Placement {
 public:
  explicit Placement(const DataSet& data);

  // One iteration: places all individuals drawing from ran2 on the state word *idum, and
  // tallies the species present in each sample and each group into row.
  void place(Ran2& ran2, std::int32_t* idum, RichnessRow& row);

 private:
  const DataSet& data_;
};

}  // namespace richnull
