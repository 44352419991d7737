#pragma once

#include <cstdint>
#include <vector>

namespace richnull {

// One placement's result: the number of species present in each sample, then in each
// group, in file order.
struct RichnessRow {
  std::vector<std::int32_t> siterich;
  std::vector<std::int32_t> grouprich;
};

}  // namespace richnull
