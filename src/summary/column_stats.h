#pragma once

#include <cstdint>
#include <vector>

#include "results/results_tally.h"

namespace richnull::summary {

// The null distribution of one column, from its histogram of iterations per richness.
// Quantiles are of R's default type 7: with the n values sorted, x_0 <= ... <= x_{n-1},
// and h = (n - 1) p, the p-quantile is
// x_floor(h) + (h - floor(h)) (x_floor(h)+1 - x_floor(h)).
struct ColumnStats {
  std::uint64_t rows = 0;
  double mean = 0.0;
  double sd = 0.0;  // with n - 1 in the denominator; NaN for a single iteration
  double q025 = 0.0;
  double median = 0.0;
  double q975 = 0.0;
};

ColumnStats column_stats(const RichnessHistogram& histogram);

// The type-7 quantile for p = permille / 1000, computed in exact integer steps.
double quantile(const RichnessHistogram& histogram, std::uint64_t rows, std::uint32_t permille);

// Where an observed richness falls in the null distribution, counting the observation as
// one more iteration: lower = (iterations at most observed, + 1) / (n + 1), and
// upper = (iterations at least observed, + 1) / (n + 1).
struct TailShares {
  double lower = 0.0;
  double upper = 0.0;
};

TailShares tail_shares(const RichnessHistogram& histogram, std::uint64_t rows, std::int32_t observed);

}  // namespace richnull::summary
