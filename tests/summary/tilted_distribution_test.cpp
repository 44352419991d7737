#include "summary/tilted_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "summary/exact_distribution.h"
#include "summary/exact_statistics.h"
#include "summary/exact_tables.h"
#include "summary/expected_richness.h"
#include "summary/normal_quantile.h"
#include "support/pmf_values.h"
#include "support/subset_counts.h"

namespace richnull::summary {
namespace {

using testing::from_zero;
// The most the method promises, and the rounding of the references it is compared with.
constexpr double promised_error = 1e-6;
constexpr double reference_rounding = 1e-12;
// Below this a probability is bounded absolutely, by the bound times it.
constexpr double smallest_relative = 1e-300;

std::int64_t total_of(const std::vector<std::int64_t>& abund) {
  return std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
}

// Abundances at the quantiles of a log-normal: the same community on every machine.
std::vector<std::int64_t> log_normal(std::int32_t species, double scale, double sd) {
  std::vector<std::int64_t> abund;
  for (std::int32_t s = 0; s < species; ++s) {
    const double share = (s + 0.5) / species;
    abund.push_back(std::max<std::int64_t>(1, std::llround(scale * std::exp(sd * normal_quantile(share)))));
  }
  return abund;
}

// Every value within the distribution's own bound of the truth, and the bound within
// what is promised. Truth known from trusted_from up: below it, from enumeration, every
// value within the bound times 1e-300, and 0 outside the support; from the pass, which
// drops states below 1e-300, nothing is known there.
void expect_within_bound(const SupportPmf& pmf, const std::vector<long double>& truth, double rounding,
                         double trusted_from, const std::string& where) {
  EXPECT_LE(pmf.error_bound, promised_error) << where;
  for (std::size_t r = 0; r < truth.size(); ++r) {
    const auto exact = static_cast<double>(truth[r]);
    const double value = pmf.at(static_cast<std::int64_t>(r));
    if (exact >= trusted_from) {
      EXPECT_NEAR(value, exact, (pmf.error_bound + rounding) * exact) << where << ", richness " << r;
    } else if (trusted_from <= smallest_relative) {
      EXPECT_LE(std::fabs(value - exact), pmf.error_bound * smallest_relative) << where << ", richness " << r;
      if (exact == 0.0) {
        EXPECT_EQ(value, 0.0) << where << ", richness " << r;
      }
    }
  }
}

// P(R = r) for subsets of size n, from the enumerated counts of every subset.
std::vector<long double> chances_of(const std::vector<std::vector<testing::Wide>>& counts, std::int64_t total,
                                    std::int64_t n) {
  const auto subsets = static_cast<long double>(testing::binomial(total, n));
  std::vector<long double> chances;
  for (const testing::Wide ways : counts[static_cast<std::size_t>(n)]) {
    chances.push_back(static_cast<long double>(ways) / subsets);
  }
  return chances;
}

struct Community {
  const char* name;
  std::vector<std::int64_t> abund;
};

// Against the count of every subset, in exact integers, at every size.
TEST(TiltedDistribution, MatchesEveryEnumeratedSubsetWithinItsBound) {
  const Community communities[] = {
      {"mixed", {1, 2, 3, 4, 6, 4}},
      {"repeated", {5, 5, 5, 1}},
      {"one_species", {16}},
      {"singletons", std::vector<std::int64_t>(9, 1)},
      {"with_empty", {0, 3, 0, 5, 1}},
      {"one_dominant", {20, 1, 1, 2}},
      {"pairs", std::vector<std::int64_t>(10, 2)},
      {"uneven", {9, 1, 1, 2, 7, 3, 2}},
  };
  for (const Community& community : communities) {
    const auto counts = testing::enumerate_subsets(community.abund);
    const std::int64_t total = total_of(community.abund);
    for (std::int64_t n = 0; n <= total; ++n) {
      const std::vector<long double> truth = chances_of(counts, total, n);
      expect_within_bound(tilted_distribution(community.abund, n), truth, 1e-15, smallest_relative,
                          std::string(community.name) + ", size " + std::to_string(n));
    }
  }
}

// Against the pass over draw counts, exact up to rounding, on communities where it takes
// seconds, from the smallest sizes to nearly all individuals.
TEST(TiltedDistribution, AgreesWithTheExactPassWithinItsBound) {
  const Community communities[] = {
      {"forest_like", log_normal(60, 30.0, 1.5)},
      {"skewed", log_normal(150, 4.0, 2.5)},
      {"even", std::vector<std::int64_t>(80, 40)},
  };
  for (const Community& community : communities) {
    const std::int64_t total = total_of(community.abund);
    const std::vector<std::int64_t> sizes{1, 2, 7, total / 50, total / 7, total / 2, total - 40, total - 1};
    const RichnessDistributions pass = pass_distributions(community.abund, sizes);
    for (const std::int64_t n : sizes) {
      const std::vector<double> reference = from_zero(pass.pmf(n), pass.species);
      expect_within_bound(tilted_distribution(community.abund, n),
                          std::vector<long double>(reference.begin(), reference.end()), reference_rounding, 1e-280,
                          std::string(community.name) + ", size " + std::to_string(n));
    }
  }
}

// Sizes that share their ranges, each within its bound of the truth: every size of small
// communities in one group, against enumeration; and groups as wide as they come, where
// the group's tilts reach beyond what the smaller sizes can hold, against the pass.
TEST(TiltedDistributions, OfSizesTakenTogetherAreEachWithinTheirBound) {
  const Community enumerated[] = {
      {"mixed", {1, 2, 3, 4, 6, 4}},
      {"singletons", std::vector<std::int64_t>(9, 1)},
      {"uneven", {9, 1, 1, 2, 7, 3, 2}},
  };
  for (const Community& community : enumerated) {
    const auto counts = testing::enumerate_subsets(community.abund);
    const std::int64_t total = total_of(community.abund);
    std::vector<std::int64_t> sizes(static_cast<std::size_t>(total + 1));
    std::iota(sizes.begin(), sizes.end(), std::int64_t{0});
    const std::vector<SupportPmf> pmfs = tilted_distributions(community.abund, sizes);
    ASSERT_EQ(pmfs.size(), sizes.size());
    for (const std::int64_t n : sizes) {
      const std::vector<long double> truth = chances_of(counts, total, n);
      expect_within_bound(pmfs[static_cast<std::size_t>(n)], truth, 1e-15, smallest_relative,
                          std::string(community.name) + ", all sizes together, size " + std::to_string(n));
    }
  }
  const Community passed[] = {
      {"rare_species", log_normal(400, 1.5, 1.5)},
      {"skewed", log_normal(150, 4.0, 2.5)},
  };
  for (const Community& community : passed) {
    const std::int64_t total = total_of(community.abund);
    std::vector<std::int64_t> sizes;
    for (std::int64_t n = total / 60; n <= total / 3; n += total / 60) sizes.push_back(n);
    const RichnessDistributions pass = pass_distributions(community.abund, sizes);
    for (const auto& group : nearby_sizes(community.abund, sizes, 8.0)) {
      const std::vector<SupportPmf> pmfs = tilted_distributions(community.abund, group);
      for (std::size_t i = 0; i < group.size(); ++i) {
        const std::vector<double> reference = from_zero(pass.pmf(group[i]), pass.species);
        expect_within_bound(pmfs[i], std::vector<long double>(reference.begin(), reference.end()), reference_rounding,
                            1e-280,
                            std::string(community.name) + ", size " + std::to_string(group[i]) + " of " +
                                std::to_string(group.front()) + " to " + std::to_string(group.back()));
      }
    }
  }
}

// Far beyond the pass: the mean and variance against their closed forms, and the values
// summing to 1, up to a billion individuals.
TEST(TiltedDistribution, HasTheClosedFormMomentsOfLargeCommunities) {
  std::vector<std::int64_t> with_singleton = log_normal(300, 3e4, 2.0);
  with_singleton.push_back(1);
  const Community communities[] = {
      {"large", log_normal(2000, 300.0, 1.8)},
      {"with_singleton", with_singleton},
      {"even", std::vector<std::int64_t>(500, 2000000)},
  };
  for (const Community& community : communities) {
    const std::int64_t total = total_of(community.abund);
    ExpectedRichness closed(community.abund);
    for (const std::int64_t n : {std::int64_t{1000}, total / 1000, total / 3, total - 1000}) {
      SCOPED_TRACE(std::string(community.name) + ", size " + std::to_string(n));
      const SupportPmf pmf = tilted_distribution(community.abund, n);
      EXPECT_LE(pmf.error_bound, promised_error);
      const RichnessMoments moments = closed.moments(n);
      const double sum = std::accumulate(pmf.values.begin(), pmf.values.end(), 0.0);
      EXPECT_NEAR(sum, 1.0, 1e-13);
      // Each value errs by at most the bound: so do the mean and the second moment.
      const double slack = pmf.error_bound + reference_rounding;
      EXPECT_NEAR(richness_mean(pmf), moments.expected, slack * moments.expected);
      const double second = moments.sd * moments.sd + moments.expected * moments.expected;
      EXPECT_NEAR(richness_variance(pmf), moments.sd * moments.sd, 2.0 * slack * second + 1e-12);
    }
  }
}

// Two species of 2^40 individuals and a singleton: the giants are missed with a chance
// below 2^-1000, so R is 2 plus the singleton's presence, of chance size / total.
TEST(TiltedDistribution, TakesTrillionsOfIndividuals) {
  constexpr std::int64_t giant = std::int64_t{1} << 40;
  const std::int64_t total = 2 * giant + 1;
  for (const std::int64_t n : {std::int64_t{1000}, total / 1000, total / 3, total - 1000}) {
    SCOPED_TRACE("size " + std::to_string(n));
    const SupportPmf pmf = tilted_distribution({giant, 1, giant}, n);
    const auto whole = static_cast<long double>(total);
    const long double absent = static_cast<long double>(total - n) / whole;
    expect_within_bound(pmf, {0.0L, 0.0L, absent, static_cast<long double>(n) / whole}, 1e-15, smallest_relative,
                        "giants");
  }
}

TEST(TiltedDistribution, GivesSizesThatAllowOneRichnessAndRefusesImpossibleOnes) {
  // All or nothing drawn, and a size only the giant species' absence could leave open.
  EXPECT_EQ(tilted_distribution({4, 0, 2}, 0).values, std::vector<double>{1.0});
  EXPECT_EQ(tilted_distribution({4, 0, 2}, 0).first, 0);
  EXPECT_EQ(tilted_distribution({4, 0, 2}, 6).first, 2);
  EXPECT_EQ(tilted_distribution({4, 0, 2}, 6).values, std::vector<double>{1.0});
  EXPECT_THROW(tilted_distribution({4, 2}, 7), std::invalid_argument);
  EXPECT_THROW(tilted_distribution({4, 2}, -1), std::invalid_argument);
  EXPECT_THROW(tilted_distribution({4, -2}, 1), std::invalid_argument);
}

// The sizes are shared out over threads in an order that depends on timing; the values
// must not.
TEST(ExactDistributions, AreTheSameForAnyNumberOfThreads) {
  const std::vector<std::int64_t> abund = log_normal(400, 500.0, 2.0);
  const std::int64_t total = total_of(abund);
  std::vector<std::int64_t> sizes;
  for (std::int64_t i = 1; i <= 12; ++i) sizes.push_back(total * i / 40);
  const RichnessDistributions one = exact_distributions(abund, sizes, {}, 1);
  ASSERT_GT(one.pmfs.front().error_bound, 0.0) << "a community this large takes the tilted sum";
  for (const int threads : {2, 5, 16}) {
    const RichnessDistributions many = exact_distributions(abund, sizes, {}, threads);
    ASSERT_EQ(many.sizes, one.sizes);
    for (std::size_t i = 0; i < one.sizes.size(); ++i) {
      EXPECT_LE(many.pmfs[i].error_bound, promised_error);
      EXPECT_EQ(many.pmfs[i].first, one.pmfs[i].first) << threads << " threads, size " << one.sizes[i];
      EXPECT_EQ(many.pmfs[i].values, one.pmfs[i].values) << threads << " threads, size " << one.sizes[i];
      EXPECT_EQ(many.pmfs[i].error_bound, one.pmfs[i].error_bound) << threads << " threads";
    }
  }
}

// The middle of a distribution alone: chances (not scaled) within their absolute bound of
// the whole distribution's, summing to 1 less what lies outside them, which is little, and
// holding the quantiles from 0.001 to 0.999.
TEST(TiltedCentre, GivesTheMiddleOfTheDistributionAsChances) {
  const Community communities[] = {
      {"forest_like", log_normal(60, 30.0, 1.5)},
      {"many_rare", log_normal(2000, 3.0, 1.2)},
      {"deep", log_normal(300, 20000.0, 2.0)},
  };
  for (const Community& community : communities) {
    const std::int64_t total = total_of(community.abund);
    for (const std::int64_t n : {total / 100, total / 3, total - total / 20}) {
      const std::string where = std::string(community.name) + ", size " + std::to_string(n);
      const CentreValues centre = tilted_centre(community.abund, n);
      const SupportPmf whole = tilted_distribution(community.abund, n);
      ASSERT_FALSE(centre.values.empty()) << where;
      double sum = 0.0;
      double difference = 0.0;
      for (std::size_t i = 0; i < centre.values.size(); ++i) {
        const double exact = whole.at(centre.first + static_cast<std::int64_t>(i));
        difference += std::fabs(centre.values[i] - exact);
        sum += centre.values[i];
      }
      EXPECT_LE(difference, centre.absolute_error + 2.0 * whole.error_bound) << where;
      EXPECT_LT(centre.absolute_error, promised_error) << where;
      EXPECT_LE(sum, 1.0 + centre.absolute_error) << where;
      EXPECT_GT(sum, 1.0 - promised_error) << where;
      EXPECT_LE(centre.first, richness_quantile(whole, 0.001)) << where;
      EXPECT_GE(centre.first + static_cast<std::int64_t>(centre.values.size()) - 1, richness_quantile(whole, 0.999))
          << where;
    }
  }
}

// The curve from the middles of the distributions gives the quantiles of the whole ones,
// and their moments within the bound, whatever the threads; at the columns' sizes it is
// theirs.
TEST(NullCurve, FromTheMiddlesIsTheCurveOfTheWholeDistributions) {
  const Community communities[] = {
      {"small, by the pass", log_normal(60, 30.0, 1.5)},
      {"large, tilted", log_normal(400, 500.0, 2.0)},
  };
  for (const Community& community : communities) {
    const std::int64_t total = total_of(community.abund);
    std::vector<std::int64_t> sizes;
    for (std::int64_t i = 0; i <= 30; ++i) sizes.push_back(total * i / 30);
    const std::vector<std::int64_t> columns{sizes[3], sizes[17]};
    const RichnessDistributions at_columns = exact_distributions(community.abund, columns);
    const RichnessDistributions whole = exact_distributions(community.abund, sizes);
    std::vector<CurvePoint> expected;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const SupportPmf& pmf = whole.pmfs[i];
      expected.push_back({sizes[i], richness_mean(pmf), std::sqrt(richness_variance(pmf)),
                          richness_quantile(pmf, 0.025), richness_quantile(pmf, 0.5), richness_quantile(pmf, 0.975)});
    }
    for (const int threads : {1, 3}) {
      const std::vector<CurvePoint> curve = null_curve(community.abund, at_columns, sizes, threads);
      ASSERT_EQ(curve.size(), expected.size());
      for (std::size_t i = 0; i < curve.size(); ++i) {
        const std::string where = std::string(community.name) + ", size " + std::to_string(sizes[i]) + ", " +
                                  std::to_string(threads) + " threads";
        EXPECT_EQ(curve[i].size, sizes[i]) << where;
        EXPECT_EQ(curve[i].q025, expected[i].q025) << where;
        EXPECT_EQ(curve[i].median, expected[i].median) << where;
        EXPECT_EQ(curve[i].q975, expected[i].q975) << where;
        EXPECT_NEAR(curve[i].mean, expected[i].mean, 1e-6 * std::max(expected[i].mean, 1.0)) << where;
        EXPECT_NEAR(curve[i].sd, expected[i].sd, 1e-6 * std::max(expected[i].mean, 1.0)) << where;
      }
    }
  }
}

}  // namespace
}  // namespace richnull::summary
