#pragma once

#include <cstdint>
#include <vector>

#include "data/dataset.h"

namespace richnull {

// The group of a sample outside every group.
inline constexpr std::int32_t no_group = -1;

// The group of each sample, in file order: the groups take consecutive samples, the first
// group the first sitegroup[0] samples and so on; samples after the last group are in
// none.
std::vector<std::int32_t> sample_groups(const DataSet& data);

}  // namespace richnull
