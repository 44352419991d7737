#include "data/sample_groups.h"

#include <cstddef>

namespace richnull {

std::vector<std::int32_t> sample_groups(const DataSet& data) {
  std::vector<std::int32_t> group_of(static_cast<std::size_t>(data.actsites), no_group);
  std::size_t site = 0;
  for (std::int32_t g = 0; g < data.groups; ++g) {
    // The reader keeps the groups within the samples; the bound only guards the loop.
    for (std::int32_t k = 0; k < data.sitegroup[static_cast<std::size_t>(g)] && site < group_of.size(); ++k) {
      group_of[site++] = g;
    }
  }
  return group_of;
}

}  // namespace richnull
