#include "sampling/hypergeometric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "support/stats.h"

namespace richnull::sampling {
namespace {

long double logchoose(std::int64_t n, std::int64_t k) {
  return std::lgammal(static_cast<long double>(n + 1)) - std::lgammal(static_cast<long double>(k + 1)) -
         std::lgammal(static_cast<long double>(n - k + 1));
}

// P(k marked among draws) for an urn of good marked and bad unmarked items.
double pmf(std::int64_t good, std::int64_t bad, std::int64_t draws, std::int64_t k) {
  if (k < 0 || k > good || draws - k < 0 || draws - k > bad) return 0;
  return static_cast<double>(std::exp(logchoose(good, k) + logchoose(bad, draws - k) - logchoose(good + bad, draws)));
}

struct Urn {
  std::int64_t good, bad, draws;
};

void PrintTo(const Urn& u, std::ostream* os) { *os << "good " << u.good << ", bad " << u.bad << ", draws " << u.draws; }

class Hypergeometric : public ::testing::TestWithParam<Urn> {};

// Many variates against the exact probabilities: every value inside the support, and a
// chi-square goodness-of-fit test with tail cells pooled until each expects five.
TEST_P(Hypergeometric, MatchesTheExactDistribution) {
  const auto [good, bad, draws] = GetParam();
  constexpr int variates = 40000;
  Engine engine = chunk_engine(20240601, static_cast<std::uint64_t>(good * 31 + bad * 7 + draws));
  const std::int64_t lowest = std::max<std::int64_t>(0, draws - bad);
  const std::int64_t highest = std::min(draws, good);
  std::vector<double> counts(static_cast<std::size_t>(highest - lowest + 1), 0);
  double sum = 0;
  for (int i = 0; i < variates; ++i) {
    const std::int64_t k = hypergeometric(engine, good, bad, draws);
    ASSERT_GE(k, lowest);
    ASSERT_LE(k, highest);
    counts[static_cast<std::size_t>(k - lowest)] += 1;
    sum += static_cast<double>(k);
  }

  const double total = static_cast<double>(good + bad);
  const double mean = static_cast<double>(draws) * static_cast<double>(good) / total;
  const double variance =
      total > 1 ? mean * (static_cast<double>(bad) / total) * (total - static_cast<double>(draws)) / (total - 1) : 0;
  EXPECT_NEAR(sum / variates, mean, 5 * std::sqrt(variance / variates) + 1e-12);

  double statistic = 0, observed = 0, expected = 0;
  int cells = 0;
  for (std::int64_t k = lowest; k <= highest; ++k) {
    observed += counts[static_cast<std::size_t>(k - lowest)];
    expected += variates * pmf(good, bad, draws, k);
    // The last cell takes whatever is left, so that it holds the upper tail.
    if ((expected >= 5 && variates - expected >= 5) || k == highest) {
      if (expected > 0) statistic += (observed - expected) * (observed - expected) / expected;
      observed = expected = 0;
      ++cells;
    }
  }
  if (cells > 1) {
    // Upper 1e-6 point: a correct sampler fails one case in a million.
    EXPECT_LT(statistic, testing::chisquarequantile(cells - 1, 4.753)) << cells << " cells";
  }
}

INSTANTIATE_TEST_SUITE_P(Urns, Hypergeometric,
                         ::testing::Values(
                             // Item by item: few draws or few marked, with each symmetry.
                             Urn{5, 20, 3}, Urn{20, 5, 3}, Urn{5, 20, 22}, Urn{300, 1000, 7}, Urn{3, 100000, 50000},
                             // Ratio of uniforms: small and large means, both symmetries, a huge urn.
                             Urn{40, 60, 30}, Urn{60, 40, 70}, Urn{20, 9980, 5000}, Urn{500, 500, 500},
                             Urn{200000, 800000, 300000}, Urn{3000000, 5000000, 16},
                             // A deep table's splits: few draws from millions, the proposals near the mode
                             // and, with a wide spread, beyond it.
                             Urn{1000000, 27000000, 300}, Urn{14000000, 14000000, 60}, Urn{2000000, 26000000, 9000},
                             // Urns beyond 2^32 items: item by item from whole outputs, and by ratio of uniforms.
                             Urn{3, 6000000000, 5}, Urn{5000000000, 4000000000, 7}, Urn{3000000000, 5000000000, 100000},
                             Urn{3000000000, 5000000000, 200},
                             // Degenerate urns: nothing drawn, everything drawn, nothing or everything marked.
                             Urn{10, 10, 0}, Urn{10, 10, 20}, Urn{0, 30, 12}, Urn{30, 0, 12}));

// The ratio-of-uniforms method as first written, on the same hat: every proposal judged
// by its log-weight against the mode's, in long double, with the mode from 128-bit
// integers. m and n are the urn's minorities, as hypergeometric() reduces them.
std::int64_t literal_ratio_of_uniforms(Engine& engine, std::int64_t m, std::int64_t total, std::int64_t n) {
  const std::int64_t rest = total - m;
  const auto total_d = static_cast<double>(total);
  const double a = static_cast<double>(n) * static_cast<double>(m) / total_d + 0.5;
  const double variance = static_cast<double>(n) * static_cast<double>(total - n) *
                          (static_cast<double>(m) * static_cast<double>(rest)) /
                          (total_d * total_d * static_cast<double>(total - 1));
  const double h = 1.7155277699214135 * std::sqrt(variance + 0.5) + 0.8989161620588988;
  using Wide = pcg64::state_type;  // 128 bits
  const auto mode =
      static_cast<std::int64_t>(Wide(static_cast<std::uint64_t>(n + 1)) * static_cast<std::uint64_t>(m + 1) /
                                static_cast<std::uint64_t>(total + 2));
  auto log_weight = [&](std::int64_t k) {
    return -std::lgammal(static_cast<long double>(k + 1)) - std::lgammal(static_cast<long double>(m - k + 1)) -
           std::lgammal(static_cast<long double>(n - k + 1)) - std::lgammal(static_cast<long double>(rest - n + k + 1));
  };
  for (;;) {
    const double u = uniform_double(engine);
    const double v = uniform_double(engine);
    if (u == 0.0) continue;
    const double x = a + h * ((v - 0.5) / u);
    if (x < 0.0 || x >= static_cast<double>(std::min(n, m) + 1)) continue;
    const auto k = static_cast<std::int64_t>(x);
    if (2.0L * std::log(static_cast<long double>(u)) <= log_weight(k) - log_weight(mode)) return k;
  }
}

// The sampler judges proposals near the mode by products of neighbouring weights' ratios
// and farther ones by log-factorials with squeezes: on the same draws it accepts exactly
// what the literal test accepts, on urns where each way decides, on both sides of the
// mode, and beyond 2^32 items, where a ratio's factors pass 2^64.
TEST(Hypergeometric, AcceptsWhatTheLiteralRatioOfUniformsAccepts) {
  const std::vector<Urn> urns = {{40, 60, 30},
                                 {500, 500, 500},
                                 {1000000, 27000000, 300},
                                 {14000000, 14000000, 60},
                                 {2000000, 26000000, 9000},
                                 {3000000000, 5000000000, 200},
                                 {200000, 800000, 300000}};
  for (const Urn& urn : urns) {
    Engine fast = chunk_engine(7, static_cast<std::uint64_t>(urn.draws));
    Engine literal = chunk_engine(7, static_cast<std::uint64_t>(urn.draws));
    for (int i = 0; i < 20000; ++i) {
      const std::int64_t k = hypergeometric(fast, urn.good, urn.bad, urn.draws);
      ASSERT_EQ(k, literal_ratio_of_uniforms(literal, urn.good, urn.good + urn.bad, urn.draws))
          << "good " << urn.good << ", bad " << urn.bad << ", draws " << urn.draws << ", variate " << i;
    }
  }
}

TEST(LogFactorial, AgreesWithTheGammaFunctionOnBothSidesOfTheTable) {
  for (const std::int64_t k : {0, 1, 2, 10, 254, 255, 256, 257, 1000, 123456, 8333333}) {
    const double exact = static_cast<double>(std::lgammal(static_cast<long double>(k) + 1));
    EXPECT_NEAR(log_factorial(k), exact, 1e-13 * std::max(1.0, exact)) << k;
  }
}

}  // namespace
}  // namespace richnull::sampling
