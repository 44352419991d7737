#pragma once

#include <cstdint>
#include <vector>

#include "summary/exact_distribution.h"

namespace richnull::r {

// Whole numbers that R has checked, as the core counts them.
std::vector<std::int64_t> whole_numbers(const std::vector<double>& values);

// The exact distributions of richness at the given sizes (in any order, repeats allowed),
// by richnull-batch's exact pass on the given threads; Ctrl-C stops it. Throws RunError
// beyond the individuals the pass takes, with the argument that leaves it out.
summary::RichnessDistributions exact_pass(const std::vector<std::int64_t>& abund, std::vector<std::int64_t> sizes,
                                          int threads);

}  // namespace richnull::r
