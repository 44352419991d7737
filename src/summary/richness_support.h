#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/richness_columns.h"

namespace richnull::summary {

// The fewest and the most species a subset of a given size can hold.
struct RichnessSupport {
  std::int64_t fewest = 0;
  std::int64_t most = 0;
};

// The supports of every subset size of one community: the fewest species are the most
// abundant ones, the most are one individual of each species.
class RichnessSupports {
 public:
  explicit RichnessSupports(const std::vector<std::int64_t>& abund);
  RichnessSupport of(std::int64_t size) const;

 private:
  std::vector<std::int64_t> held_;  // held_[i]: individuals of the i + 1 most abundant species
};

// Throws RunError naming source, the column, its value and its support for the first
// observed richness (one per column) that no subset of its column's size can hold.
void check_observed_support(const std::vector<std::int64_t>& abund, const std::vector<RichnessColumn>& columns,
                            const std::vector<std::int32_t>& observed, const std::string& source);

}  // namespace richnull::summary
