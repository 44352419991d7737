#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "results/results_tally.h"
#include "results/richness_columns.h"
#include "summary/column_stats.h"
#include "summary/expected_richness.h"

namespace richnull::summary {

// An observed richness against the column's null distribution.
struct ObservedFit {
  std::int32_t observed = 0;
  double z = 0.0;  // (observed - expected) / expected_sd; NaN when expected_sd is 0
  TailShares shares;
};

// The column's exact null distribution: its quantiles, and where the observation falls.
struct ExactQuantiles {
  std::int64_t q025 = 0;
  std::int64_t median = 0;
  std::int64_t q975 = 0;
};
struct ExactTails {
  double lower = 0.0;  // P(R <= observed)
  double upper = 0.0;  // P(R >= observed)
  double mid = 0.0;    // P(R < observed) + P(R = observed) / 2
  double ses_probit = 0.0;
};
struct ExactFit {
  ExactQuantiles quantiles;
  std::optional<ExactTails> tails;  // with an observation
  double error_bound = 0.0;         // relative, of every probability; 0 where exact
};

struct SummaryLine {
  RichnessColumn column;
  ColumnStats stats;      // of the iterations, or of the exact distribution without them
  RichnessMoments exact;  // of a uniformly random subset of the column's size
  std::optional<ObservedFit> fit;
  std::optional<ExactFit> exact_fit;  // unless the run leaves the exact distribution out
  bool monte_carlo = true;            // false when no placements were made
};

// One line per column; observed, when given, holds one richness per column. The exact
// moments of the columns' sizes are computed on up to threads threads.
std::vector<SummaryLine> summarize(const std::vector<RichnessColumn>& columns, const ResultsTally& tally,
                                   ExpectedRichness& exact, const std::vector<std::int32_t>* observed, int threads = 1);

// The tab-separated table: a header line, then one line per column. Sizes and observed
// richness are integers; every other number has six digits after the point, and NA
// stands where a value is undefined. The observed columns appear when the lines carry an
// observation, the exact columns when they carry the exact fit, the Monte Carlo columns
// (mean to q975, p_lower to p_upper_se) unless the lines come from the exact
// distribution alone, and a name column after the first when columns carry the names of
// the user's files.
void write_summary_table(std::ostream& out, const std::vector<SummaryLine>& lines);

}  // namespace richnull::summary
