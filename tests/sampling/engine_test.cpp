#include "sampling/engine.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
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

// Bounded integers: every value equally likely, by a chi-square test at the 1e-6 level,
// and nothing outside [0, n).
TEST(UniformBelow, EveryValueIsEquallyLikely) {
  for (const std::uint64_t n : {1u, 2u, 3u, 7u, 10u, 1000u}) {
    Engine engine = chunk_engine(n, 1);
    constexpr int count = 100000;
    std::vector<double> seen(n, 0);
    for (int i = 0; i < count; ++i) {
      const std::uint32_t v = uniform_below(engine, n);
      ASSERT_LT(v, n);
      seen[v] += 1;
    }
    if (n == 1) continue;
    const double expected = static_cast<double>(count) / static_cast<double>(n);
    double statistic = 0;
    for (const double s : seen) statistic += (s - expected) * (s - expected) / expected;
    EXPECT_LT(statistic, testing::chisquarequantile(static_cast<double>(n - 1), 4.753)) << n;
  }
}

// The outputs are the four pcg64 streams' in turn, across refills of the buffer.
TEST(Engine, OutputsAreTheStreamsInTurn) {
  std::array<pcg64, Engine::lanes> streams{pcg64(1, 2), pcg64(3, 4), pcg64(5, 6), pcg64(7, 8)};
  Engine engine(streams);
  for (int round = 0; round < 1000; ++round) {
    for (pcg64& stream : streams) ASSERT_EQ(engine(), stream()) << round;
  }
}

// The shuffle's batched draws: every joint outcome of a group of ranges equally likely,
// by a chi-square test at the 1e-6 level, for four ranges to an output (7 * 6 * 5 * 4
// outcomes) and for three and two, through the top bits of wide ranges; a batch that ends
// inside a group; and nothing outside its range.
TEST(UniformBelowEach, JointOutcomesAreEquallyLikely) {
  struct Case {
    std::uint64_t first_n;
    std::size_t count;
    bool binned;  // per draw: the outcome itself, or which of eight equal ranges holds it
  };
  for (const Case c : {Case{7, 4, false}, Case{5, 3, false}, Case{std::uint64_t{1} << 21, 3, true},
                       Case{std::uint64_t{3} << 30, 2, true}, Case{~std::uint64_t{0} - 4, 2, true}}) {
    Engine engine = chunk_engine(c.first_n, c.count);
    std::map<std::vector<std::uint64_t>, double> seen;
    constexpr int batches = 200000;
    for (int i = 0; i < batches; ++i) {
      std::vector<std::uint64_t> key;
      uniform_below_each(engine, c.first_n, c.count, [&](std::size_t t, std::uint64_t value) {
        const std::uint64_t n = c.first_n - t;
        EXPECT_EQ(t, key.size());
        EXPECT_LT(value, n);
        key.push_back(c.binned ? value / (n / 8 + 1) : value);
      });
      ASSERT_EQ(key.size(), c.count);
      seen[key] += 1;
    }
    double cells = 1;
    for (std::size_t t = 0; t < c.count; ++t) cells *= c.binned ? 8.0 : static_cast<double>(c.first_n - t);
    ASSERT_EQ(static_cast<double>(seen.size()), cells) << c.first_n;
    const double expected = batches / cells;
    double statistic = 0;
    for (const auto& [key, s] : seen) statistic += (s - expected) * (s - expected) / expected;
    EXPECT_LT(statistic, testing::chisquarequantile(cells - 1, 4.753)) << c.first_n;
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
