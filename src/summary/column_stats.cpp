/*
 * Summarises one column's histogram of iterations per richness. column_stats counts the iterations
 * and sums their values for the mean, then sums squared deviations in long double for the sample
 * standard deviation. It reads type-7 quantiles by walking cumulative counts to an order
 * statistic. tail_shares counts the iterations at or below and at or above an observed value,
 * taking the row count from the caller.
 */
#include "summary/column_stats.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace richnull::summary {

namespace {

// The value at 0-based position rank of the sorted iterations.
double order_statistic(const RichnessHistogram& histogram, std::uint64_t rank) {
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < histogram.counts.size(); ++i) {
    seen += histogram.counts[i];
    // For example, with first 10 and counts {2, 3}, ranks 0 and 1 give 10 and ranks 2 to 4 give
    // 11; rank 5 throws.
    if (seen > rank) return static_cast<double>(histogram.first) + static_cast<double>(i);
  }
  throw std::out_of_range("rank beyond the iterations");
}

}  // namespace

double quantile(const RichnessHistogram& histogram, std::uint64_t rows, std::uint32_t permille) {
  if (rows == 0) throw std::invalid_argument("quantile of no iterations");
  // h = (rows - 1) * permille / 1000, split into whole and fraction without rounding.
  const std::uint64_t scaled = (rows - 1) * permille;
  // For example, rows 5 and permille 975 give scaled 3900, whole 3 and fraction 0.9, so the result
  // is x3 + 0.9 (x4 - x3).
  const std::uint64_t whole = scaled / 1000;
  const double fraction = static_cast<double>(scaled % 1000) / 1000.0;
  const double low = order_statistic(histogram, whole);
  // Returning here avoids reading rank whole + 1. At permille 1000, whole is rows - 1 and the next
  // rank would throw.
  if (fraction == 0.0) return low;
  return low + fraction * (order_statistic(histogram, whole + 1) - low);
}

ColumnStats column_stats(const RichnessHistogram& histogram) {
  ColumnStats stats;
  std::uint64_t total = 0;
  const std::vector<std::uint64_t>& counts = histogram.counts;
  const auto first = static_cast<std::uint64_t>(histogram.first);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    stats.rows += counts[i];
    total += counts[i] * (first + i);
  }
  if (stats.rows == 0) throw std::invalid_argument("statistics of no iterations");
  const long double mean = static_cast<long double>(total) / static_cast<long double>(stats.rows);
  long double squares = 0.0L;
  // Taking deviations from the mean before squaring avoids the cancellation of a sum-of-squares
  // formula.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const long double deviation = static_cast<long double>(first + i) - mean;
    squares += static_cast<long double>(counts[i]) * deviation * deviation;
  }
  stats.mean = static_cast<double>(mean);
  // A single iteration has no n - 1 denominator, so the result is NaN.
  stats.sd = stats.rows > 1 ? static_cast<double>(std::sqrt(squares / static_cast<long double>(stats.rows - 1)))
                            : std::numeric_limits<double>::quiet_NaN();
  stats.q025 = quantile(histogram, stats.rows, 25);
  stats.median = quantile(histogram, stats.rows, 500);
  stats.q975 = quantile(histogram, stats.rows, 975);
  return stats;
}

TailShares tail_shares(const RichnessHistogram& histogram, std::uint64_t rows, std::int32_t observed) {
  std::uint64_t at_most = 0;
  std::uint64_t at_least = 0;
  for (std::size_t i = 0; i < histogram.counts.size(); ++i) {
    const std::int64_t v = static_cast<std::int64_t>(histogram.first) + static_cast<std::int64_t>(i);
    if (v <= observed) at_most += histogram.counts[i];
    if (v >= observed) at_least += histogram.counts[i];
  }
  // Both counts include the observed value's own bin, so lower + upper can exceed 1. For example,
  // rows 99 with 4 at most observed give lower 5 / 100 = 0.05.
  const auto shares = static_cast<double>(rows + 1);
  return {static_cast<double>(at_most + 1) / shares, static_cast<double>(at_least + 1) / shares};
}

}  // namespace richnull::summary
