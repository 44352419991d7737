#include "summary/presence_recursion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace richnull::summary {
namespace {

using Wide = std::complex<long double>;

// The recursion species by species over every richness, in long double: the literal form
// that the runs' convolutions take in one step.
std::vector<Wide> literal_presence(const std::vector<double>& absent, const std::vector<Wide>& present,
                                   const std::vector<std::int64_t>& count) {
  std::vector<Wide> values{1.0L};
  for (std::size_t run = 0; run < count.size(); ++run) {
    for (std::int64_t k = 0; k < count[run]; ++k) {
      std::vector<Wide> next(values.size() + 1, 0.0L);
      for (std::size_t r = 0; r < values.size(); ++r) {
        next[r] += static_cast<long double>(absent[run]) * values[r];
        next[r + 1] += present[run] * values[r];
      }
      values = std::move(next);
    }
  }
  return values;
}

// Communities of runs of equal chances: long runs (whose coefficients span more than their
// windows keep), single species, chances near 0 and 1, and chances so small that a run's
// coefficients reach the negligible.
struct RunCase {
  const char* name;
  std::vector<std::int64_t> count;
  double smallest_chance;
};

const RunCase run_cases[] = {
    {"long runs of rare species", {900, 400, 150, 60, 1, 1, 7, 2, 1, 30}, 0.05},
    {"single species only", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.01},
    {"chances near the ends", {40, 3, 200, 1, 12}, 1e-9},
    {"one very long run", {2500}, 0.2},
};

TEST(PresenceRecursion, RunsAtOnceGiveTheSpeciesBySpeciesValuesWithinTheirBounds) {
  std::mt19937_64 random(20261217);
  for (const RunCase& test : run_cases) {
    SCOPED_TRACE(test.name);
    std::uniform_real_distribution<double> chance(test.smallest_chance, 1.0 - test.smallest_chance);
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::uniform_real_distribution<double> shrink(0.3, 1.0);
    const std::size_t runs = test.count.size();
    std::vector<double> absent(runs);
    std::vector<double> present(runs);
    std::vector<double> present_re(runs);
    std::vector<double> present_im(runs);
    std::vector<Wide> present_wide(runs);
    std::vector<Wide> modulus_wide(runs);
    std::vector<double> modulus(runs);
    for (std::size_t j = 0; j < runs; ++j) {
      present[j] = chance(random);
      absent[j] = 1.0 - present[j];
      // A present term of modulus at most the chance, at any phase, as at a node.
      const std::complex<double> turned = std::polar(present[j] * shrink(random), angle(random));
      present_re[j] = turned.real();
      present_im[j] = turned.imag();
      present_wide[j] = Wide(present_re[j], present_im[j]);
      modulus[j] = std::abs(turned);
      modulus_wide[j] = modulus[j];
    }
    const TrimmedPresence trimmed = trimmed_presence(absent, present, test.count, 1e-55);
    PresenceRecursion recursion(trimmed.windows, test.count);

    std::vector<Wide> chances(runs);
    for (std::size_t j = 0; j < runs; ++j) chances[j] = present[j];
    const std::vector<Wide> exact_chances = literal_presence(absent, chances, test.count);
    const std::vector<Wide> exact = literal_presence(absent, present_wide, test.count);
    const std::vector<Wide> exact_moduli = literal_presence(absent, modulus_wide, test.count);

    // The trimmed chances lack at most the mass dropped, and the states left out of the
    // last window hold no more than it.
    const std::int64_t first = trimmed.windows.first.back();
    const std::int64_t last = trimmed.windows.last.back();
    long double outside = 0.0L;
    for (std::size_t r = 0; r < exact_chances.size(); ++r) {
      const auto rr = static_cast<std::int64_t>(r);
      if (rr < first || rr > last) {
        outside += exact_chances[r].real();
        continue;
      }
      const long double kept = trimmed.values[r - static_cast<std::size_t>(first)];
      EXPECT_LE(kept, exact_chances[r].real() * (1.0L + 1e-12L) + 1e-300L) << "r " << r;
      EXPECT_GE(kept, exact_chances[r].real() * (1.0L - 1e-12L) - trimmed.dropped) << "r " << r;
    }
    EXPECT_LE(outside, trimmed.dropped * 1.000001L);
    EXPECT_LT(trimmed.dropped, 1e-55);

    recursion.complex(absent, present_re, present_im);
    const double* re = recursion.result_re();
    const double* im = recursion.result_im();
    const double rounding = recursion.run_rounding() + 8.0 * 0x1p-53 * 6000.0;
    for (std::int64_t r = first; r <= last; ++r) {
      const Wide got(re[r], im[r]);
      const long double error = std::abs(got - exact[static_cast<std::size_t>(r)]);
      const long double allowed =
          rounding * exact_moduli[static_cast<std::size_t>(r)].real() + trimmed.dropped + recursion.negligible_total();
      EXPECT_LE(error, allowed) << "r " << r;
    }
    const double* moduli = recursion.real(absent, modulus);
    for (std::int64_t r = first; r <= last; ++r) {
      const auto want = static_cast<double>(exact_moduli[static_cast<std::size_t>(r)].real());
      EXPECT_NEAR(moduli[r], want, 1e-12 * want + trimmed.dropped + recursion.negligible_total()) << "r " << r;
    }
  }
}

TEST(PresenceRecursion, ARunOfSpeciesCertainOrNeverPresentMovesEveryStateByItsLength) {
  const std::vector<std::int64_t> count{3, 4};
  const TrimmedPresence trimmed = trimmed_presence({0.0, 1.0}, {1.0, 0.0}, count, 1e-55);
  EXPECT_EQ(trimmed.windows.first.back(), 3);
  EXPECT_EQ(trimmed.windows.last.back(), 3);
  PresenceRecursion recursion(trimmed.windows, count);
  recursion.complex({0.0, 1.0}, {0.0, 0.0}, {1.0, 0.0});
  // i^3 from the first run, 1 from the second.
  EXPECT_NEAR(recursion.result_re()[3], 0.0, 1e-15);
  EXPECT_NEAR(recursion.result_im()[3], -1.0, 1e-15);
}

}  // namespace
}  // namespace richnull::summary
