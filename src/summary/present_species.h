#pragma once

#include <cstdint>
#include <vector>

namespace richnull::summary {

// The abundances of a community that are above 0, in the order given, and the
// individuals in all. Throws std::invalid_argument for a negative abundance.
struct PresentSpecies {
  std::vector<std::int64_t> abundances;
  std::int64_t individuals = 0;
};
PresentSpecies present_species(const std::vector<std::int64_t>& abund);

// Throws std::invalid_argument for a size below 0 or above the individuals.
void check_subset_sizes(const std::vector<std::int64_t>& sizes, std::int64_t individuals);

// log(exp(x) + exp(y)), for x and y down to -infinity.
double log_add(double x, double y);

}  // namespace richnull::summary
