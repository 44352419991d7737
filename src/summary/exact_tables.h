#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "results/richness_columns.h"
#include "summary/exact_distribution.h"

namespace richnull::summary {

// The exact distribution of every column over its support, one line per column and
// richness of positive probability, with a header: column, name (where the columns carry
// the names of the user's files), size, richness, probability (17 significant digits,
// enough to read back the same double).
void write_pmf_table(std::ostream& out, const std::vector<RichnessColumn>& columns, const RichnessDistributions& dists);

// The sizes of the null richness-size curve: every column size and `points` sizes spread
// evenly from 0 to total (rounded), distinct and ascending.
std::vector<std::int64_t> curve_sizes(const std::vector<RichnessColumn>& columns, std::int64_t total,
                                      std::int64_t points);

// One point of the curve: the exact moments and quantiles of subsets of `size`.
struct CurvePoint {
  std::int64_t size = 0;
  double mean = 0.0;
  double sd = 0.0;
  std::int64_t q025 = 0;
  std::int64_t median = 0;
  std::int64_t q975 = 0;
};

// The curve at every size of sizes (ascending): from dists where it holds the size;
// elsewhere from the middle of the distribution alone (tilted_centre), a fraction of its
// cost, where that settles the quantiles beyond the values' error bound, else from the
// whole distribution. On up to threads threads, the same for any number of them.
std::vector<CurvePoint> null_curve(const std::vector<std::int64_t>& abund, const RichnessDistributions& dists,
                                   const std::vector<std::int64_t>& sizes, int threads);

// The curve as a tab-separated table with a header: size, mean, sd, q025, median, q975,
// with six digits after the point for mean and sd.
void write_curve_table(std::ostream& out, const std::vector<CurvePoint>& curve);

}  // namespace richnull::summary
