#pragma once

#include <cstdint>
#include <vector>

#include "summary/support_pmf.h"

namespace richnull::testing {

// The probabilities of richness 0 to species, those outside the support 0.
inline std::vector<double> from_zero(const summary::SupportPmf& pmf, std::int64_t species) {
  std::vector<double> values(static_cast<std::size_t>(species) + 1, 0.0);
  for (std::int64_t r = 0; r <= species; ++r) values[static_cast<std::size_t>(r)] = pmf.at(r);
  return values;
}

}  // namespace richnull::testing
