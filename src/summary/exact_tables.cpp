#include "summary/exact_tables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "data/delimited_writer.h"
#include "summary/exact_statistics.h"
#include "summary/fixed_number.h"

namespace richnull::summary {

void write_pmf_table(std::ostream& out, const std::vector<RichnessColumn>& columns,
                     const RichnessDistributions& dists) {
  const bool with_names =
      std::any_of(columns.begin(), columns.end(), [](const RichnessColumn& column) { return !column.label.empty(); });
  out << (with_names ? "column\tname\tsize\trichness\tprobability\n" : "column\tsize\trichness\tprobability\n");
  std::array<char, 32> text{};
  for (const RichnessColumn& column : columns) {
    const SupportPmf& pmf = dists.pmf(column.size);
    for (std::size_t i = 0; i < pmf.values.size(); ++i) {
      if (!(pmf.values[i] > 0.0)) continue;
      std::snprintf(text.data(), text.size(), "%.17g", pmf.values[i]);
      out << column.name;
      if (with_names) out << '\t' << quoted_field(column.label, '\t');
      out << '\t' << column.size << '\t' << pmf.first + static_cast<std::int64_t>(i) << '\t' << text.data() << '\n';
    }
  }
}

std::vector<std::int64_t> curve_sizes(const std::vector<RichnessColumn>& columns, std::int64_t total,
                                      std::int64_t points) {
  std::vector<std::int64_t> sizes = column_sizes(columns);
  sizes.reserve(columns.size() + static_cast<std::size_t>(std::max<std::int64_t>(points, 0)));
  for (std::int64_t i = 0; i < points; ++i) {
    const double share = points > 1 ? static_cast<double>(i) / static_cast<double>(points - 1) : 0.0;
    sizes.push_back(std::llround(share * static_cast<double>(total)));
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

std::vector<CurvePoint> null_curve(const RichnessDistributions& dists) {
  std::vector<CurvePoint> curve;
  curve.reserve(dists.sizes.size());
  for (std::size_t i = 0; i < dists.sizes.size(); ++i) {
    const SupportPmf& pmf = dists.pmfs[i];
    curve.push_back({dists.sizes[i], richness_mean(pmf), std::sqrt(richness_variance(pmf)),
                     richness_quantile(pmf, 0.025), richness_quantile(pmf, 0.5), richness_quantile(pmf, 0.975)});
  }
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
