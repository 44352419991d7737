#pragma once

#include <cstdint>
#include <vector>

#include "results/richness_columns.h"
#include "summary/exact_distribution.h"
#include "summary/expected_richness.h"
#include "summary/summary_table.h"

namespace richnull::summary {

// Gives every line its exact fit from the distribution of its size in dists: the
// quantiles, and the exact tails where the line carries an observation.
void add_exact_fits(std::vector<SummaryLine>& lines, const RichnessDistributions& dists);

// The lines of a run without placements: the statistics are those of the exact
// distribution and the lines are marked as having no Monte Carlo part. observed, when
// given, holds one richness per column.
std::vector<SummaryLine> summarize_exact(const std::vector<RichnessColumn>& columns, const RichnessDistributions& dists,
                                         ExpectedRichness& exact, const std::vector<std::int32_t>* observed,
                                         int threads = 1);

}  // namespace richnull::summary
