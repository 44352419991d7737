#include "summary/expected_richness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "summary/compensated_sum.h"
#include "summary/miss_ratio.h"

namespace richnull::summary {
namespace {

__extension__ typedef unsigned __int128 Wide;

struct ExactMoments {
  long double expected;
  long double variance;
};

// Every subset of the individuals, one bit each, tallied by brute force: the moments of
// richness for each subset size.
std::vector<ExactMoments> enumeratesubsets(const std::vector<std::int64_t>& abund) {
  std::vector<std::uint32_t> speciesmask;  // the individuals of each species
  int total = 0;
  for (const std::int64_t a : abund) {
    speciesmask.push_back(((1U << a) - 1U) << total);
    total += static_cast<int>(a);
  }
  const auto sizes = static_cast<std::size_t>(total) + 1;
  std::vector<std::int64_t> subsets(sizes, 0);
  std::vector<std::int64_t> sum(sizes, 0);
  std::vector<std::int64_t> squares(sizes, 0);
  for (std::uint32_t subset = 0; subset < (1U << total); ++subset) {
    std::int64_t richness = 0;
    for (const std::uint32_t individuals : speciesmask) richness += (subset & individuals) != 0 ? 1 : 0;
    const auto size = static_cast<std::size_t>(std::popcount(subset));
    ++subsets[size];
    sum[size] += richness;
    squares[size] += richness * richness;
  }
  std::vector<ExactMoments> moments;
  for (std::size_t n = 0; n < sizes; ++n) {
    const auto count = static_cast<long double>(subsets[n]);
    moments.push_back({static_cast<long double>(sum[n]) / count,
                       static_cast<long double>(subsets[n] * squares[n] - sum[n] * sum[n]) / (count * count)});
  }
  return moments;
}

Wide binomial(std::int64_t n, std::int64_t k) {
  if (k < 0 || k > n) return 0;
  k = std::min(k, n - k);
  Wide value = 1;
  // Each partial product is itself a binomial coefficient, so the division is exact.
  for (std::int64_t i = 1; i <= k; ++i) value = value * static_cast<Wide>(n - k + i) / static_cast<Wide>(i);
  return value;
}

// Species of each abundance (zero abundances left out: they are never present).
std::map<std::int64_t, std::int64_t> speciesbyabundance(const std::vector<std::int64_t>& abund) {
  std::map<std::int64_t, std::int64_t> counts;
  for (const std::int64_t a : abund) {
    if (a > 0) ++counts[a];
  }
  return counts;
}

// The hypergeometric moments as exact fractions over C(N, n): with X the number of
// absent species, E X = sum_s C(N - a_s, n) / C(N, n) and
// E X^2 = [sum_s C(N - a_s, n) + sum_{s != t} C(N - a_s - a_t, n)] / C(N, n).
ExactMoments exactbinomials(const std::vector<std::int64_t>& abund, std::int64_t size) {
  const std::int64_t total = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
  const Wide all = binomial(total, size);
  Wide absent = 0;
  Wide absentsquared = 0;
  std::int64_t present = 0;
  const auto counts = speciesbyabundance(abund);
  for (const auto& [a, ca] : counts) {
    present += ca;
    absent += static_cast<Wide>(ca) * binomial(total - a, size);
    for (const auto& [b, cb] : counts) {
      const std::int64_t pairs = ca * (a == b ? cb - 1 : cb);
      absentsquared += static_cast<Wide>(pairs) * binomial(total - a - b, size);
    }
  }
  absentsquared += absent;
  const Wide numerator = absentsquared * all - absent * absent;  // all^2 var, never negative
  const auto scale = static_cast<long double>(all);
  return {static_cast<long double>(present) - static_cast<long double>(absent) / scale,
          static_cast<long double>(numerator) / scale / scale};
}

void expectclose(double computed, long double exact, const std::string& what) {
  const long double tolerance = 1e-12L * std::max(1.0L, std::fabs(exact));
  EXPECT_LE(std::fabs(static_cast<long double>(computed) - exact), tolerance)
      << what << ": computed " << computed << ", exact " << static_cast<double>(exact);
}

// A richness that cannot vary must show an sd of exactly 0, not rounding noise.
void expectvariance(double sd, long double variance, const std::string& what) {
  if (variance == 0.0L) {
    EXPECT_EQ(sd, 0.0) << what;
  } else {
    expectclose(sd * sd, variance, what);
  }
}

struct SmallCase {
  const char* name;
  std::vector<std::int64_t> abund;
};

void PrintTo(const SmallCase& small, std::ostream* out) { *out << small.name; }

class SmallDataSets : public ::testing::TestWithParam<SmallCase> {};

TEST_P(SmallDataSets, AgreeWithEveryEnumeratedSubsetAtEverySize) {
  const std::vector<std::int64_t>& abund = GetParam().abund;
  ExpectedRichness exact(abund);
  const std::vector<ExactMoments> enumerated = enumeratesubsets(abund);
  ASSERT_EQ(static_cast<std::int64_t>(enumerated.size()), exact.individuals() + 1);
  for (std::size_t size = 0; size < enumerated.size(); ++size) {
    const ExactMoments& truth = enumerated[size];
    const RichnessMoments moments = exact.moments(static_cast<std::int64_t>(size));
    const std::string where = "size " + std::to_string(size);
    expectclose(moments.expected, truth.expected, where);
    expectclose(exact.expected(static_cast<std::int64_t>(size)), truth.expected, where);
    expectvariance(moments.sd, truth.variance, where);
  }
  // Prepared all at once on several threads, every size gives the very same numbers.
  ExpectedRichness prepared(abund);
  std::vector<std::int64_t> sizes(enumerated.size());
  std::iota(sizes.begin(), sizes.end(), 0);
  prepared.prepare(sizes, 3);
  for (const std::int64_t size : sizes) {
    EXPECT_EQ(prepared.moments(size).expected, exact.moments(size).expected);
    EXPECT_EQ(prepared.moments(size).sd, exact.moments(size).sd);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Enumerated, SmallDataSets,
    ::testing::Values(SmallCase{"mixed", {1, 2, 3, 4, 6, 4}}, SmallCase{"repeated", {5, 5, 5, 1}},
                      SmallCase{"one_species", {16}}, SmallCase{"all_singletons", std::vector<std::int64_t>(14, 1)},
                      SmallCase{"with_empty_species", {0, 3, 0, 5, 1}},
                      SmallCase{"pairs", std::vector<std::int64_t>(8, 2)}, SmallCase{"no_individuals", {0, 0}}),
    [](const ::testing::TestParamInfo<SmallCase>& param) { return std::string(param.param.name); });

TEST(ExpectedRichness, AgreesWithExactBinomialFractionsOnLargerData) {
  // 60 individuals: C(60, 30)^2 still fits the 128-bit numerator.
  const std::vector<std::int64_t> abund{1, 1, 1, 1, 2, 2, 3, 4, 5, 7, 9, 12, 12};
  ExpectedRichness exact(abund);
  ASSERT_EQ(exact.individuals(), 60);
  for (const std::int64_t size : {1, 2, 7, 19, 30, 41, 55, 59, 60}) {
    const ExactMoments truth = exactbinomials(abund, size);
    const RichnessMoments moments = exact.moments(size);
    expectclose(moments.expected, truth.expected, "size " + std::to_string(size));
    expectvariance(moments.sd, truth.variance, "size " + std::to_string(size));
  }
}

// The program's largest data set: 6000 species, 8333333 individuals.
std::vector<std::int64_t> largestdataset() {
  std::vector<std::int64_t> abund(3000, 1);
  abund.insert(abund.end(), 1500, 2);
  abund.insert(abund.end(), 1000, 7);
  abund.insert(abund.end(), 497, 300);
  abund.insert(abund.end(), {150000, 200000});
  const std::int64_t sofar = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
  abund.push_back(8333333 - sofar);
  return abund;
}

TEST(ExpectedRichness, KeepsItsDigitsForTheLargestDataSet) {
  const std::vector<std::int64_t> abund = largestdataset();
  ExpectedRichness exact(abund);
  ASSERT_EQ(exact.individuals(), 8333333);
  ASSERT_EQ(exact.species(), 6000);
  // One individual always brings exactly one species, all of them exactly all species.
  EXPECT_DOUBLE_EQ(exact.moments(1).expected, 1.0);
  EXPECT_EQ(exact.moments(1).sd, 0.0);
  EXPECT_DOUBLE_EQ(exact.moments(8333333).expected, 6000.0);
  EXPECT_EQ(exact.moments(8333333).sd, 0.0);
  // For two individuals the exact fractions still fit 128 bits.
  {
    const ExactMoments truth = exactbinomials(abund, 2);
    const RichnessMoments moments = exact.moments(2);
    EXPECT_NEAR(moments.expected, static_cast<double>(truth.expected), 1e-12 * static_cast<double>(truth.expected));
    const double sd = std::sqrt(static_cast<double>(truth.variance));
    EXPECT_NEAR(moments.sd, sd, 1e-11 * sd);
  }
}

// The moments in their first form, the yardstick of the pass that visits the pairs in
// order of their sum: the chances that both species of a pair are absent looked up in a
// table over every distinct pair sum, the pairs added row by row.
RichnessMoments pairtablemoments(const std::vector<std::int64_t>& abund, std::int64_t size) {
  std::vector<std::int64_t> values;
  std::vector<double> counts;
  for (const auto& [a, ca] : speciesbyabundance(abund)) {
    values.push_back(a);
    counts.push_back(static_cast<double>(ca));
  }
  const std::int64_t total = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
  std::vector<std::int64_t> pairsums;
  for (std::size_t k = 0; k < values.size(); ++k) {
    for (std::size_t l = k; l < values.size(); ++l) pairsums.push_back(values[k] + values[l]);
  }
  std::sort(pairsums.begin(), pairsums.end());
  pairsums.erase(std::unique(pairsums.begin(), pairsums.end()), pairsums.end());
  const std::vector<double> logmiss = log_miss_ratios(total, size, values);
  const std::vector<double> logmissboth = log_miss_ratios(total, size, pairsums);
  std::vector<double> miss(values.size());
  CompensatedSum richness;
  CompensatedSum variances;
  CompensatedSum covariances;
  double roundoff = 0.0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    miss[k] = std::exp(logmiss[k]);
    const double present = -std::expm1(logmiss[k]);
    richness.add(counts[k] * present);
    variances.add(counts[k] * miss[k] * present);
    if (miss[k] > 0.0) roundoff += counts[k] * miss[k] * (present - logmiss[k]);
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    for (std::size_t l = k; l < values.size(); ++l) {
      const double pairs = l == k ? counts[k] * (counts[k] - 1.0) : 2.0 * counts[k] * counts[l];
      if (miss[k] == 0.0 || miss[l] == 0.0 || pairs == 0.0) continue;
      const auto at = std::lower_bound(pairsums.begin(), pairsums.end(), values[k] + values[l]);
      const double both = logmissboth[static_cast<std::size_t>(at - pairsums.begin())];
      const double single = miss[k] * miss[l];
      double covariance = -single;
      double logsizes = -logmiss[k] - logmiss[l];
      if (!std::isinf(both)) {
        const double ratiominusone = std::expm1(both - logmiss[k] - logmiss[l]);
        covariance = single * ratiominusone;
        logsizes -= (1.0 + ratiominusone) * both;
      }
      covariances.add(pairs * covariance);
      roundoff += pairs * (single * logsizes - covariance);
    }
  }
  roundoff *= 16.0 * std::numeric_limits<double>::epsilon();
  double variance = variances.value() + covariances.value();
  if (variance <= roundoff) variance = 0.0;
  return {richness.value(), std::sqrt(variance)};
}

// Abundances as microbiome tables have them: many species, most rare, a long tail of
// abundant ones, so that hundreds of abundances are distinct and their pair sums fill
// many blocks, dense at small sums and sparse at large ones.
std::vector<std::int64_t> longtail(unsigned seed, std::size_t species, double spread) {
  std::mt19937_64 rng(seed);
  std::lognormal_distribution<double> abundance(0.0, spread);
  std::vector<std::int64_t> abund;
  for (std::size_t s = 0; s < species; ++s) abund.push_back(1 + static_cast<std::int64_t>(abundance(rng)));
  return abund;
}

// Abundances 1 ... species, each once: every sum is shared by many pairs.
std::vector<std::int64_t> consecutive(std::int64_t species) {
  std::vector<std::int64_t> abund(static_cast<std::size_t>(species));
  std::iota(abund.begin(), abund.end(), 1);
  return abund;
}

struct LongTailCase {
  const char* name;
  std::vector<std::int64_t> abund;
};

void PrintTo(const LongTailCase& data, std::ostream* out) { *out << data.name; }

class LongTails : public ::testing::TestWithParam<LongTailCase> {};

TEST_P(LongTails, GiveThePairTablesMomentsAtSizesFromNoneToAll) {
  const std::vector<std::int64_t>& abund = GetParam().abund;
  ExpectedRichness exact(abund);
  const std::int64_t total = exact.individuals();
  std::vector<std::int64_t> sizes{0,          1,         2,         3,          17,        total / 1000,
                                  total / 50, total / 7, total / 2, total - 40, total - 1, total};
  ExpectedRichness prepared(abund);
  prepared.prepare(sizes, 2);
  for (const std::int64_t size : sizes) {
    const RichnessMoments literal = pairtablemoments(abund, size);
    const RichnessMoments moments = exact.moments(size);
    EXPECT_EQ(moments.expected, literal.expected) << size;
    EXPECT_DOUBLE_EQ(moments.sd, literal.sd) << size;
    // However the sizes share their passes, each gets the same digits.
    EXPECT_EQ(prepared.moments(size).expected, moments.expected) << size;
    EXPECT_EQ(prepared.moments(size).sd, moments.sd) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Generated, LongTails,
                         ::testing::Values(LongTailCase{"many_rare", longtail(1, 20000, 2.5)},
                                           LongTailCase{"wide_spread", longtail(2, 3000, 3.5)},
                                           LongTailCase{"consecutive", consecutive(700)}),
                         [](const ::testing::TestParamInfo<LongTailCase>& param) {
                           return std::string(param.param.name);
                         });

// The chance that size random individuals miss x given ones, as a plain product in
// extended precision over all size factors.
long double missbyproduct(std::int64_t total, std::int64_t x, std::int64_t size) {
  if (x > total - size) return 0.0L;
  long double log = 0.0L;
  for (std::int64_t i = 0; i < size; ++i) {
    log += std::log1p(-static_cast<long double>(x) / static_cast<long double>(total - i));
  }
  return std::exp(log);
}

TEST(ExpectedRichness, AgreesWithAnExtendedPrecisionProductAtMidSizesOfTheLargestDataSet) {
  const std::vector<std::int64_t> abund = largestdataset();
  const auto counts = speciesbyabundance(abund);
  ExpectedRichness exact(abund);
  for (const std::int64_t size : {1000, 20000, 100000}) {
    std::map<std::int64_t, long double> known;
    const auto miss = [&](std::int64_t x) {
      const auto found = known.find(x);
      return found != known.end() ? found->second : known[x] = missbyproduct(8333333, x, size);
    };
    long double expected = 0.0L;
    long double variance = 0.0L;
    for (const auto& [a, ca] : counts) {
      const long double missa = miss(a);
      expected += static_cast<long double>(ca) * (1.0L - missa);
      variance += static_cast<long double>(ca) * missa * (1.0L - missa);
      for (const auto& [b, cb] : counts) {
        const auto pairs = static_cast<long double>(ca * (a == b ? cb - 1 : cb));
        variance += pairs * (miss(a + b) - missa * miss(b));
      }
    }
    const RichnessMoments moments = exact.moments(size);
    EXPECT_NEAR(moments.expected, static_cast<double>(expected), 1e-13 * static_cast<double>(expected)) << size;
    EXPECT_NEAR(moments.sd, static_cast<double>(std::sqrt(variance)), 1e-11 * static_cast<double>(std::sqrt(variance)))
        << size;
  }
}

}  // namespace
}  // namespace richnull::summary
