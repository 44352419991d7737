/*
 * Builds summary lines from exact richness distributions. summarize_exact prepares
 * ExpectedRichness for every column size at once, so each later moments call finds its size
 * already cached. It then fills each line with the mean, sd and quantiles of that size's
 * distribution and, where observations are given, a z against the expected moments. Finally
 * add_exact_fits adds the exact fit, quantiles and tails, through fit_of.
 */
#include "summary/exact_summary.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "summary/exact_statistics.h"

namespace richnull::summary {

namespace {

ExactFit fit_of(const SupportPmf& pmf, const std::optional<ObservedFit>& observed) {
  ExactFit fit;
  fit.error_bound = pmf.error_bound;
  // Quantiles are always filled; the four tails only where the line carries an observation, all
  // taken at the same x.
  fit.quantiles = {richness_quantile(pmf, 0.025), richness_quantile(pmf, 0.5), richness_quantile(pmf, 0.975)};
  if (observed) {
    const std::int64_t x = observed->observed;
    fit.tails = ExactTails{p_lower(pmf, x), p_upper(pmf, x), mid_p(pmf, x), probit_ses(pmf, x)};
  }
  return fit;
}

}  // namespace

void add_exact_fits(std::vector<SummaryLine>& lines, const RichnessDistributions& dists) {
  for (SummaryLine& line : lines) line.exact_fit = fit_of(dists.pmf(line.column.size), line.fit);
}

std::vector<SummaryLine> summarize_exact(const std::vector<RichnessColumn>& columns, const RichnessDistributions& dists,
                                         ExpectedRichness& exact, const std::vector<std::int32_t>* observed,
                                         int threads) {
  // The check comes before prepare, so a mismatched count throws before any moments are computed.
  if (observed != nullptr && observed->size() != columns.size()) {
    throw std::invalid_argument("summary inputs differ in columns");
  }
  exact.prepare(column_sizes(columns), threads);
  std::vector<SummaryLine> lines;
  lines.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const SupportPmf& pmf = dists.pmf(columns[c].size);
    SummaryLine line;
    line.column = columns[c];
    line.exact = exact.moments(columns[c].size);
    line.monte_carlo = false;
    // The plot draws the intervals from these: here they are the exact distribution's.
    line.stats.mean = richness_mean(pmf);
    line.stats.sd = std::sqrt(richness_variance(pmf));
    line.stats.q025 = static_cast<double>(richness_quantile(pmf, 0.025));
    line.stats.median = static_cast<double>(richness_quantile(pmf, 0.5));
    line.stats.q975 = static_cast<double>(richness_quantile(pmf, 0.975));
    if (observed != nullptr) {
      const std::int32_t value = (*observed)[c];
      // A richness that cannot vary has sd 0 and gets NaN instead of a division by zero; expected
      // 10.0, sd 2.0 and observed 7 give z = -1.5.
      const double z = line.exact.sd > 0.0 ? (value - line.exact.expected) / line.exact.sd
                                           : std::numeric_limits<double>::quiet_NaN();
      line.fit = ObservedFit{value, z, TailShares{}};
    }
    lines.push_back(line);
  }
  // This must follow the loop: fit_of reads line.fit, which is set only above.
  add_exact_fits(lines, dists);
  return lines;
}

}  // namespace richnull::summary
