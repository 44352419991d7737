/*
 * Tests the exact-distribution statistics of richness (mean, variance, tail chances, mid-p, probit
 * effect size and quantiles) on small hand-made distributions, where index r holds the chance of
 * richness r. Each expected value is worked out by hand from those chances.
 */
#include "summary/exact_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#include "summary/normal_quantile.h"

namespace richnull::summary {
namespace {

// Richness 0, 1 or 2 with chances 1/4, 1/2, 1/4: mean 1, variance 1/4 + 1/4 = 0.5.
const std::vector<double> symmetric{0.25, 0.5, 0.25};

TEST(ExactStatistics, MomentsOfAHandMadeDistribution) {
  EXPECT_DOUBLE_EQ(richness_mean(symmetric), 1.0);
  EXPECT_DOUBLE_EQ(richness_variance(symmetric), 0.5);
  // Richness 2 or 5 with chances 1/4 and 3/4: mean 4.25, variance 9/4 * 3/16.
  const std::vector<double> two_values{0.0, 0.0, 0.25, 0.0, 0.0, 0.75};
  EXPECT_DOUBLE_EQ(richness_mean(two_values), 4.25);
  EXPECT_DOUBLE_EQ(richness_variance(two_values), 27.0 / 16.0);
}

TEST(ExactStatistics, TailsAndMidPOfAHandMadeDistribution) {
  struct Case {
    std::int64_t x;
    double lower, upper, mid;
  };
  // lower is P(X <= x), upper is P(X >= x) and mid is P(X < x) + P(X = x) / 2, so x = 1 gives 0.25
  // + 0.5 / 2 = 0.5; x outside 0..2 lands on 0 or 1.
  const Case cases[] = {
      {-1, 0.0, 1.0, 0.0}, {0, 0.25, 1.0, 0.125}, {1, 0.75, 0.75, 0.5}, {2, 1.0, 0.25, 0.875}, {3, 1.0, 0.0, 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(p_lower(symmetric, c.x), c.lower) << c.x;
    EXPECT_DOUBLE_EQ(p_upper(symmetric, c.x), c.upper) << c.x;
    EXPECT_DOUBLE_EQ(mid_p(symmetric, c.x), c.mid) << c.x;
  }
}

TEST(ExactStatistics, ProbitEffectSizeIsTheNormalQuantileOfMidP) {
  // A mid-p of exactly one half maps to 0.
  EXPECT_EQ(probit_ses(symmetric, 1), 0.0);
  EXPECT_DOUBLE_EQ(probit_ses(symmetric, 0), normal_quantile(0.125));
  // Above the middle from the upper tail, so the two sides mirror exactly.
  EXPECT_EQ(probit_ses(symmetric, 2), -probit_ses(symmetric, 0));
  EXPECT_EQ(probit_ses(symmetric, -1), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(probit_ses(symmetric, 3), std::numeric_limits<double>::infinity());
  // mid-p = 1 - 5e-21 is 1 in double precision; the upper tail keeps it.
  const std::vector<double> tiny_tail{0.0, 1.0 - 1e-20, 1e-20};
  EXPECT_EQ(p_upper(tiny_tail, 2), 1e-20);
  EXPECT_DOUBLE_EQ(probit_ses(tiny_tail, 2), -normal_quantile(5e-21));
  EXPECT_DOUBLE_EQ(probit_ses(tiny_tail, 1), normal_quantile(0.5 - 0.5e-20));
}

TEST(ExactStatistics, QuantilesAreTheSmallestRichnessWhoseCdfReachesP) {
  const std::vector<double> gapped{0.0, 0.25, 0.0, 0.5, 0.25, 0.0};
  struct Case {
    double p;
    std::int64_t quantile;
  };
  // The cdf is 0.25 at 1 and 2, 0.75 at 3 and 1 at 4. So p = 0.2500001 skips 2 and lands on 3, and
  // p = 0 gives 1, the smallest richness with any chance, not 0.
  const Case cases[] = {{0.0, 1}, {0.1, 1}, {0.25, 1}, {0.2500001, 3}, {0.5, 3}, {0.75, 3}, {0.75000001, 4}, {1.0, 4}};
  for (const Case& c : cases) EXPECT_EQ(richness_quantile(gapped, c.p), c.quantile) << c.p;
  // Sums that rounding leaves short of 1 still give the largest richness at p = 1.
  const std::vector<double> short_of_one{0.1, 0.2, 0.7 - 1e-15};
  EXPECT_EQ(richness_quantile(short_of_one, 1.0), 2);
  EXPECT_THROW(richness_quantile(gapped, -0.01), std::domain_error);
  EXPECT_THROW(richness_quantile(gapped, 1.01), std::domain_error);
  EXPECT_THROW(richness_quantile(gapped, std::nan("")), std::domain_error);
  // A distribution with no mass has no quantile, even at a valid p.
  EXPECT_THROW(richness_quantile(std::vector<double>{0.0, 0.0}, 0.5), std::domain_error);
}

}  // namespace
}  // namespace richnull::summary
