/*
 * Feeds one-column rows into ResultsTally and compares the column's histogram with a plain count
 * of the values added. It also checks the row count and bounds the histogram's length by the span
 * of the values.
 */
#include "results/results_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace richnull {
namespace {

// Turns the dense counts, offset by first, into value-to-count pairs and drops the zero counts, so
// that the result compares equal to the map built from the inputs.
std::map<std::int32_t, std::uint64_t> counts_of(const RichnessHistogram& histogram) {
  std::map<std::int32_t, std::uint64_t> counts;
  for (std::size_t i = 0; i < histogram.counts.size(); ++i) {
    if (histogram.counts[i] > 0) counts[histogram.first + static_cast<std::int32_t>(i)] = histogram.counts[i];
  }
  return counts;
}

// Each column's histogram holds every value it met, and spans little more than them,
// whether its values come rising, falling or far from 0.
TEST(ResultsTally, CountsEveryValueOverLittleMoreThanTheirSpan) {
  const struct {
    const char* name;
    std::vector<std::int32_t> values;
  } cases[] = {
      {"rising", {3, 4, 5, 6, 7, 8}},
      {"falling", {90, 80, 70, 60, 50, 40, 30, 20, 10, 0}},
      {"far from 0, falling one at a time", {100005, 100004, 100003, 100002, 100001, 100000, 100003}},
      {"repeated", {2, 2, 2, 0, 0}},
  };
  for (const auto& test : cases) {
    ResultsTally tally(1);
    std::map<std::int32_t, std::uint64_t> expected;
    for (const std::int32_t v : test.values) {
      tally.add({v});
      ++expected[v];
    }
    const RichnessHistogram& histogram = tally.histogram(0);
    EXPECT_EQ(counts_of(histogram), expected) << test.name;
    EXPECT_EQ(tally.rows(), test.values.size()) << test.name;
    // The span runs from the smallest value to the largest; for the falling case, 0 to 90 gives
    // 91, so counts may hold at most 182 entries.
    const auto span = static_cast<std::size_t>(expected.rbegin()->first - expected.begin()->first + 1);
    EXPECT_LE(histogram.counts.size(), 2 * span) << test.name;
    // Even when values arrive falling and the histogram grows downward, first must stay at 0 or
    // above.
    EXPECT_GE(histogram.first, 0) << test.name;
  }
}

}  // namespace
}  // namespace richnull
