#include "sampling/engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/stats.h"

namespace richnull::sampling {
namespace {

TEST(ChunkEngine, DependsOnSeedAndChunkAlone) {
  auto first = [](std::uint64_t seed, std::uint64_t chunk) { return chunk_engine(seed, chunk)(); };
  EXPECT_EQ(first(7, 3), first(7, 3));
  EXPECT_NE(first(7, 3), first(7, 4));
  EXPECT_NE(first(7, 3), first(8, 3));
  EXPECT_NE(first(0, 1), first(1, 0));
}

// Bounded integers, from whole outputs and from halves: every value equally likely,
// by a chi-square test at the 1e-6 level, and nothing outside [0, n).
TEST(UniformBelow, EveryValueIsEquallyLikely) {
  for (const std::uint64_t n : {1u, 2u, 3u, 7u, 10u, 1000u}) {
    for (const bool halves : {false, true}) {
      Engine engine = chunk_engine(n, halves);
      HalfDraws draws(engine);
      constexpr int count = 100000;
      std::vector<double> seen(n, 0);
      for (int i = 0; i < count; ++i) {
        const std::uint32_t v = halves ? draws.below(n) : uniform_below(engine, n);
        ASSERT_LT(v, n);
        seen[v] += 1;
      }
      if (n == 1) continue;
      const double expected = static_cast<double>(count) / static_cast<double>(n);
      double statistic = 0;
      for (const double s : seen) statistic += (s - expected) * (s - expected) / expected;
      EXPECT_LT(statistic, testing::chisquarequantile(static_cast<double>(n - 1), 4.753)) << n << " " << halves;
    }
  }
}

// The 128-bit map: every value below n, and the values spread evenly over eight equal
// ranges, so that the high bits of a large n are as random as the low ones.
TEST(UniformBelow64, SpreadsEvenlyUpToTheLargestCounts) {
  for (const std::uint64_t n :
       {std::uint64_t{8}, std::uint64_t{3} << 32 | 5, std::uint64_t{1} << 62, ~std::uint64_t{0} - 6}) {
    Engine engine = chunk_engine(n, 64);
    constexpr int count = 80000;
    std::vector<double> seen(8, 0);
    for (int i = 0; i < count; ++i) {
      const std::uint64_t v = uniform_below_64(engine, n);
      ASSERT_LT(v, n);
      seen[static_cast<std::size_t>(v / (n / 8))] += 1;
    }
    const double expected = count / 8.0;
    double statistic = 0;
    for (const double s : seen) statistic += (s - expected) * (s - expected) / expected;
    EXPECT_LT(statistic, testing::chisquarequantile(7, 4.753)) << n;
  }
}

}  // namespace
}  // namespace richnull::sampling
