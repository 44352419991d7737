#pragma once

#include <cstdint>
#include <vector>

#include "summary/support_pmf.h"

namespace richnull::summary {

// Statistics of a richness distribution given by its probabilities, pmf[r] = P(R = r) for
// r = 0, 1, ..., as exact_distributions() gives them. Tail sums run from the far end of
// the tail inwards, so that a small tail keeps its digits.

// The moments of the distribution scaled to total 1, as rounding may leave it a little off.
double richness_mean(const SupportPmf& pmf);
double richness_variance(const SupportPmf& pmf);

// The smallest r with P(R <= r) >= p. At p = 0 the least r of positive probability (the
// limit from above), and where rounding keeps the sums just short of p near 1, the
// largest. Throws std::domain_error for p outside [0, 1].
std::int64_t richness_quantile(const SupportPmf& pmf, double p);

// Where an observed richness x falls.
double p_lower(const SupportPmf& pmf, std::int64_t x);  // P(R <= x)
double p_upper(const SupportPmf& pmf, std::int64_t x);  // P(R >= x)
double mid_p(const SupportPmf& pmf, std::int64_t x);    // P(R < x) + P(R = x) / 2

// The probit standardised effect size Phi^{-1}(mid_p): 0 at the middle of the
// distribution, -infinity below all richness of positive probability and +infinity above
// it. Where mid_p exceeds 1/2 it is taken as
// -Phi^{-1}(P(R > x) + P(R = x) / 2), which keeps the digits a mid-p near 1 would lose.
double probit_ses(const SupportPmf& pmf, std::int64_t x);

}  // namespace richnull::summary
