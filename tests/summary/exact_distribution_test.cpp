/*
 * Tests pass_distributions, the exact distribution of species richness among n individuals drawn
 * at random from a community, at a set of sizes computed together. It is checked against full
 * enumeration of subsets for small communities and against the closed-form mean and standard
 * deviation of ExpectedRichness. It is also checked against direct products at the extremes of a
 * large community, and against chi-square fits to FastSampler placements by both strategies. The
 * last test fixes how sizes are deduplicated and ordered, and which inputs are refused.
 */
#include "summary/exact_distribution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/reader.h"
#include "random/richness_row.h"
#include "sampling/engine.h"
#include "sampling/fast_sampler.h"
#include "summary/exact_statistics.h"
#include "summary/expected_richness.h"
#include "support/pmf_values.h"
#include "support/random_data.h"
#include "support/stats.h"
#include "support/subset_counts.h"

namespace richnull::summary {
namespace {

using testing::binomial;
using testing::enumerate_subsets;
using testing::from_zero;

// All sizes from 0 to total, e.g. total 3 gives {0, 1, 2, 3}, so every subset size of the
// community is compared.
std::vector<std::int64_t> every_size(std::int64_t total) {
  std::vector<std::int64_t> sizes(static_cast<std::size_t>(total) + 1);
  std::iota(sizes.begin(), sizes.end(), 0);
  return sizes;
}

struct Community {
  const char* name;
  std::vector<std::int64_t> abund;
};

void PrintTo(const Community& community, std::ostream* out) { *out << community.name; }

class SmallCommunities : public ::testing::TestWithParam<Community> {};

TEST_P(SmallCommunities, MatchEveryEnumeratedSubsetAtEverySize) {
  const std::vector<std::int64_t>& abund = GetParam().abund;
  const auto counts = enumerate_subsets(abund);
  // enumerate_subsets returns one row per subset size from 0 up to the number of individuals, so
  // that number is the row count less one.
  const auto total = static_cast<std::int64_t>(counts.size()) - 1;
  const RichnessDistributions exact = pass_distributions(abund, every_size(total));
  ASSERT_EQ(exact.sizes.size(), counts.size());
  for (std::int64_t n = 0; n <= total; ++n) {
    // from_zero spreads the stored pmf over richness 0 to species; its length must match the width
    // of the enumerated rows.
    const std::vector<double> pmf = from_zero(exact.pmf(n), exact.species);
    ASSERT_EQ(pmf.size(), counts[0].size());
    // Each of the binomial(total, n) subsets of size n is equally likely, so the truth at richness
    // r is the enumerated count divided by this, kept in long double.
    const auto subsets = static_cast<long double>(binomial(total, n));
    for (std::size_t r = 0; r < pmf.size(); ++r) {
      const long double truth = static_cast<long double>(counts[static_cast<std::size_t>(n)][r]) / subsets;
      // Impossible richness must come out as exactly 0.
      EXPECT_NEAR(pmf[r], static_cast<double>(truth), 1e-14 * static_cast<double>(truth))
          << "size " << n << ", richness " << r;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Enumerated, SmallCommunities,
    ::testing::Values(Community{"mixed", {1, 2, 3, 4, 6, 4}}, Community{"repeated", {5, 5, 5, 1}},
                      Community{"one_species", {16}}, Community{"singletons", std::vector<std::int64_t>(9, 1)},
                      Community{"with_empty_species", {0, 3, 0, 5, 1}}, Community{"one_dominant", {20, 1, 1, 2}},
                      Community{"many_pairs", std::vector<std::int64_t>(10, 2)},
                      Community{"uneven", {9, 1, 1, 2, 7, 3, 2}}),
    [](const ::testing::TestParamInfo<Community>& param) { return std::string(param.param.name); });

// Mean and variance against the closed forms, and the total probability, at each size.
void expect_moments(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes) {
  ExpectedRichness closed(abund);
  // One call computes the distributions of every requested size.
  const RichnessDistributions exact = pass_distributions(abund, sizes);
  for (const std::int64_t n : sizes) {
    const std::vector<double> pmf = from_zero(exact.pmf(n), exact.species);
    const RichnessMoments moments = closed.moments(n);
    const double total = std::accumulate(pmf.begin(), pmf.end(), 0.0);
    // The stored probabilities must still sum to 1 within 1e-13, so any dropped tail carries
    // negligible weight.
    EXPECT_NEAR(total, 1.0, 1e-13) << "size " << n;
    EXPECT_NEAR(richness_mean(pmf), moments.expected, 1e-12 * moments.expected) << "size " << n;
    const double variance = moments.sd * moments.sd;
    // A richness that cannot vary has a single value of probability 1.
    EXPECT_NEAR(richness_variance(pmf), variance, variance > 0.0 ? 1e-12 * variance : 1e-24) << "size " << n;
  }
}

TEST(ExactDistribution, HasTheClosedFormMomentsOfTheExamplesAtEverySize) {
  for (const char* name : {"/small.txt", "/meadow.txt"}) {
    SCOPED_TRACE(name);
    std::ostringstream report;
    const DataSet data = read_data(std::string(RICHNULL_EXAMPLES) + name, report);
    expect_moments(data.abund, every_size(data.totind));
  }
}

TEST(ExactDistribution, HasTheClosedFormMomentsOfEdgeCommunities) {
  std::vector<std::int64_t> dominant(40, 1);
  // Forty singletons beside one species of 3000, 3040 individuals in all.
  dominant.push_back(3000);
  std::vector<std::int64_t> with_empty{0, 7, 0, 0, 120, 33, 0, 1, 1, 56};
  const Community communities[] = {
      {"one_species", {500}},
      {"singletons", std::vector<std::int64_t>(300, 1)},
      {"one_dominant", dominant},
      {"with_empty_species", with_empty},
  };
  for (const Community& community : communities) {
    SCOPED_TRACE(community.name);
    const std::int64_t total = std::accumulate(community.abund.begin(), community.abund.end(), std::int64_t{0});
    // Both ends and the middle of the range; for one_species, total 500 gives 0, 1, 2, 3, 71, 250,
    // 498, 499, 500.
    std::vector<std::int64_t> sizes{0, 1, 2, 3, total / 7, total / 2, total - 2, total - 1, total};
    expect_moments(community.abund, sizes);
  }
}

// 50 species of 400 individuals: most of each distribution lies far below 1e-300.
TEST(ExactDistribution, DropsOnlyWhatLiesBelowTheUnderflowOfLargeData) {
  // 20000 individuals in all; the sizes run from a few up to ten short of the whole.
  const std::vector<std::int64_t> abund(50, 400);
  const std::vector<std::int64_t> sizes{10, 200, 1000, 5000, 19990};
  expect_moments(abund, sizes);
  const RichnessDistributions exact = pass_distributions(abund, sizes);
  // Three species can hold 1000 individuals, with a chance below 1e-1000.
  EXPECT_EQ(exact.pmf(1000).at(3), 0.0);
  // The extremes of 10 individuals, by direct products: all of one species, and one of
  // each of 10 species.
  long double one = 50.0L;
  long double distinct = 1.0L;
  // P(one species) is 50 times the product over i of (400 − i)/(20000 − i); P(ten distinct) is
  // binomial(50, 10)·400^10/binomial(20000, 10), which equals the product of (50 − i)·400/(20000 −
  // i).
  for (int i = 0; i < 10; ++i) {
    one *= (400.0L - i) / (20000.0L - i);
    distinct *= (50.0L - i) * 400.0L / (20000.0L - i);
  }
  EXPECT_NEAR(exact.pmf(10).at(1), static_cast<double>(one), 1e-13 * static_cast<double>(one));
  EXPECT_NEAR(exact.pmf(10).at(10), static_cast<double>(distinct), 1e-13 * static_cast<double>(distinct));
}

// Goodness of fit of counts of richness to probabilities, with neighbouring richness
// pooled until at least five are expected in each cell.
testing::ChiSquare goodness_of_fit(const std::vector<double>& counts, const std::vector<double>& pmf, double draws) {
  // Cells close in order of rising richness as soon as they expect five; e.g. expectations 2, 4,
  // 10 give cells expecting 6 and 10.
  std::vector<std::pair<double, double>> cells;  // observed, expected
  std::pair<double, double> open{0.0, 0.0};
  for (std::size_t r = 0; r < pmf.size(); ++r) {
    open.first += counts[r];
    open.second += draws * pmf[r];
    if (open.second >= 5.0) cells.push_back(open), open = {0.0, 0.0};
  }
  // Whatever remains open after the last richness, the upper tail, joins the last closed cell.
  cells.back().first += open.first;
  cells.back().second += open.second;
  testing::ChiSquare result;
  for (const auto& [observed, expected] : cells)
    result.statistic += (observed - expected) * (observed - expected) / expected;
  // Observed and expected both sum to the number of draws, so one degree of freedom is lost.
  result.df = static_cast<int>(cells.size()) - 1;
  return result;
}

// One sample and one group over 10^5 fast placements against the exact probabilities, by
// each strategy; the seed is fixed and a false alarm has a chance near 1e-6.
TEST(ExactDistribution, AgreesWithFastPlacements) {
  std::ostringstream report;
  const DataSet data = read_data(RICHNULL_EXAMPLES "/small.txt", report);
  const std::int64_t sample_size = data.tmpfill[0];
  // The sizes of the first sitegroup[0] samples are summed as the size of group 0, whose richness
  // the sampler reports in grouprich[0].
  const std::int64_t group_size = std::accumulate(data.tmpfill.begin(), data.tmpfill.begin() + data.sitegroup[0], 0);
  const RichnessDistributions exact = pass_distributions(data.abund, {sample_size, group_size});
  for (const sampling::Strategy strategy : {sampling::Strategy::permutation, sampling::Strategy::sequential}) {
    SCOPED_TRACE(strategy == sampling::Strategy::permutation ? "permutation" : "sequential");
    sampling::FastSampler sampler(data, strategy);
    sampling::Engine engine = sampling::chunk_engine(20240611, 0);
    constexpr int placements = 100000;
    // Counts are indexed by richness from 0 to species, matching from_zero's layout.
    std::vector<double> sample_counts(static_cast<std::size_t>(exact.species) + 1);
    std::vector<double> group_counts(sample_counts.size());
    RichnessRow row;
    for (int i = 0; i < placements; ++i) {
      sampler.place(engine, row);
      ++sample_counts[static_cast<std::size_t>(row.siterich[0])];
      ++group_counts[static_cast<std::size_t>(row.grouprich[0])];
    }
    for (const auto& [size, counts] : {std::pair{sample_size, &sample_counts}, std::pair{group_size, &group_counts}}) {
      const testing::ChiSquare fit =
          goodness_of_fit(*counts, from_zero(exact.pmf(size), exact.species), double{placements});
      // Pooling must leave at least four cells for the fit to be checked.
      ASSERT_GE(fit.df, 3) << "size " << size;
      EXPECT_LT(fit.statistic, testing::chisquarequantile(fit.df, 4.753)) << "size " << size;
    }
  }
}

TEST(ExactDistribution, GivesEachDistinctSizeOnceAndRefusesImpossibleOnes) {
  const std::vector<std::int64_t> abund{3, 0, 2};
  // Species 1 is empty, so two species count; the sizes 4, 1, 4, 0 become 0, 1 and 4, each once
  // and ascending.
  const RichnessDistributions exact = pass_distributions(abund, {4, 1, 4, 0});
  EXPECT_EQ(exact.species, 2);
  EXPECT_EQ(exact.sizes, (std::vector<std::int64_t>{0, 1, 4}));
  EXPECT_EQ(from_zero(exact.pmf(0), 2), (std::vector<double>{1.0, 0.0, 0.0}));
  EXPECT_EQ(from_zero(exact.pmf(1), 2), (std::vector<double>{0.0, 1.0, 0.0}));
  // Size 2 was never requested, so asking for it throws.
  EXPECT_THROW(exact.pmf(2), std::out_of_range);
  EXPECT_TRUE(pass_distributions(abund, {}).pmfs.empty());
  // With no individuals at all, size 0 has richness 0 with probability 1.
  EXPECT_EQ(pass_distributions({0, 0}, {0}).pmf(0).values, std::vector<double>{1.0});

  // Six exceeds the five individuals; a negative size and a negative abundance are each refused as
  // well.
  EXPECT_THROW(pass_distributions(abund, {6}), std::invalid_argument);
  EXPECT_THROW(pass_distributions(abund, {-1}), std::invalid_argument);
  EXPECT_THROW(pass_distributions({3, -1}, {1}), std::invalid_argument);
}

}  // namespace
}  // namespace richnull::summary
