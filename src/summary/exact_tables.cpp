/*
 * Turns exact richness distributions into tab-separated tables: one with the probabilities of each
 * column, one with a null richness-size curve. curve_sizes picks the curve's sizes. null_curve
 * then computes each point, on several threads. A point comes from dists where that size is held,
 * else from tilted_centre's middle values where centre_point settles every quantile, else from the
 * whole tilted_distribution. Each point goes into its own slot, so the result does not depend on
 * how the work is split.
 */
#include "summary/exact_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>

#include "data/delimited_writer.h"
#include "summary/compensated_sum.h"
#include "summary/exact_statistics.h"
#include "summary/fixed_number.h"
#include "summary/size_threads.h"
#include "summary/tilted_distribution.h"

namespace richnull::summary {

namespace {

CurvePoint pmf_point(std::int64_t size, const SupportPmf& pmf) {
  return {size,
          richness_mean(pmf),
          std::sqrt(richness_variance(pmf)),
          richness_quantile(pmf, 0.025),
          richness_quantile(pmf, 0.5),
          richness_quantile(pmf, 0.975)};
}

// The q-quantile of the middle values, or -1 where the chance outside them (at most
// `outside`, below or above) or their error could move it.
std::int64_t settled_quantile(const CentreValues& centre, double outside, double q) {
  // This finds the first richness whose running sum, less the error, reaches q. With q = 0.5,
  // before = 0.49 and outside + error = 0.005, the sum 0.495 stays below q, so the quantile is
  // settled. With outside = 0.02 the result is -1, since mass below the middle could carry an
  // earlier richness past q.
  CompensatedSum cdf;
  for (std::size_t i = 0; i < centre.values.size(); ++i) {
    const double before = cdf.value();
    cdf.add(centre.values[i]);
    if (cdf.value() - centre.absolute_error < q) continue;
    // Whatever lies below the middle, the richness before reaches q for no share of it.
    const bool settled = before + outside + centre.absolute_error < q;
    return settled ? centre.first + static_cast<std::int64_t>(i) : -1;
  }
  // The sums never reached q within their error, so the quantile is unsettled.
  return -1;
}

// The point from the middle values, or nothing where they do not settle it.
std::optional<CurvePoint> centre_point(std::int64_t size, const CentreValues& centre) {
  CompensatedSum total;
  CompensatedSum first_moment;
  for (std::size_t i = 0; i < centre.values.size(); ++i) {
    total.add(centre.values[i]);
    first_moment.add(static_cast<double>(i) * centre.values[i]);
  }
  // How far the middle's total misses 1, plus its error, bounds the chance lying outside the
  // middle on either side.
  const double outside = std::fabs(1.0 - total.value()) + centre.absolute_error;
  // The moments from the middle alone are off by about the chance outside it, relative to
  // their size: no more than the whole distribution's bound allows where that chance is
  // below 1e-7.
  if (centre.values.empty() || outside > 1e-7) return std::nullopt;
  // Offsets i count from centre.first, so the mean is shifted back below; the sd uses deviations
  // from this mean, rescaled by the total.
  const double mean = first_moment.value() / total.value();
  CompensatedSum second_moment;
  for (std::size_t i = 0; i < centre.values.size(); ++i) {
    const double d = static_cast<double>(i) - mean;
    second_moment.add(d * d * centre.values[i]);
  }
  CurvePoint point{size, static_cast<double>(centre.first) + mean, std::sqrt(second_moment.value() / total.value())};
  point.q025 = settled_quantile(centre, outside, 0.025);
  point.median = settled_quantile(centre, outside, 0.5);
  point.q975 = settled_quantile(centre, outside, 0.975);
  // One unsettled quantile rejects the whole point, and null_curve falls back to the whole
  // distribution.
  if (point.q025 < 0 || point.median < 0 || point.q975 < 0) return std::nullopt;
  return point;
}

}  // namespace

void write_pmf_table(std::ostream& out, const std::vector<RichnessColumn>& columns,
                     const RichnessDistributions& dists) {
  // If any column has a label, every line carries the name field, so all lines have the same
  // fields.
  const bool with_names =
      std::any_of(columns.begin(), columns.end(), [](const RichnessColumn& column) { return !column.label.empty(); });
  out << (with_names ? "column\tname\tsize\trichness\tprobability\n" : "column\tsize\trichness\tprobability\n");
  std::array<char, 32> text{};
  for (const RichnessColumn& column : columns) {
    const SupportPmf& pmf = dists.pmf(column.size);
    for (std::size_t i = 0; i < pmf.values.size(); ++i) {
      // Zero probabilities are skipped, and so is NaN.
      if (!(pmf.values[i] > 0.0)) continue;
      // Any %.17g double fits in 32 chars.
      std::snprintf(text.data(), text.size(), "%.17g", pmf.values[i]);
      out << column.name;
      if (with_names) out << '\t' << quoted_field(column.label, '\t');
      out << '\t' << column.size << '\t' << pmf.first + static_cast<std::int64_t>(i) << '\t' << text.data() << '\n';
    }
  }
}

std::vector<std::int64_t> curve_sizes(const std::vector<RichnessColumn>& columns, std::int64_t total,
                                      std::int64_t points) {
  // Column sizes are included so that every column's size lies on the curve.
  std::vector<std::int64_t> sizes = column_sizes(columns);
  sizes.reserve(columns.size() + static_cast<std::size_t>(std::max<std::int64_t>(points, 0)));
  for (std::int64_t i = 0; i < points; ++i) {
    // With points = 5 and total = 1000 this gives 0, 250, 500, 750 and 1000; a single point gives
    // size 0, and points <= 0 adds none.
    const double share = points > 1 ? static_cast<double>(i) / static_cast<double>(points - 1) : 0.0;
    sizes.push_back(std::llround(share * static_cast<double>(total)));
  }
  // Sorting then unique merges grid sizes that round onto a column size or onto each other.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::vector<CurvePoint> null_curve(const std::vector<std::int64_t>& abund, const RichnessDistributions& dists,
                                   const std::vector<std::int64_t>& sizes, int threads) {
  std::vector<CurvePoint> curve(sizes.size());
  share_out(sizes.size(), threads, [&](std::size_t i, bool) {
    const std::int64_t size = sizes[i];
    // dists.sizes is ascending, so a binary search finds an exact match.
    const auto known = std::lower_bound(dists.sizes.begin(), dists.sizes.end(), size);
    if (known != dists.sizes.end() && *known == size) {
      curve[i] = pmf_point(size, dists.pmfs[static_cast<std::size_t>(known - dists.sizes.begin())]);
      return;
    }
    const std::optional<CurvePoint> point = centre_point(size, tilted_centre(abund, size));
    curve[i] = point ? *point : pmf_point(size, tilted_distribution(abund, size));
  });
  return curve;
}

void write_curve_table(std::ostream& out, const std::vector<CurvePoint>& curve) {
  out << "size\tmean\tsd\tq025\tmedian\tq975\n";
  for (const CurvePoint& point : curve) {
    out << point.size << '\t' << fixed_number(point.mean) << '\t' << fixed_number(point.sd) << '\t' << point.q025
        << '\t' << point.median << '\t' << point.q975 << '\n';
  }
}

}  // namespace richnull::summary
