/*
 * Checks draw_windows against hypergeometric chances computed directly. For an urn of 20000 items
 * and marked counts from one up to all, each count that reaches 1e-300 at some drawn size must lie
 * inside a window, windows must be ascending and separated, and far tails must be cut.
 */
#include "summary/draw_windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace richnull::summary {
namespace {

// log P(K = k) for the hypergeometric, in extended precision.
long double log_chance(std::int64_t k, std::int64_t n, std::int64_t marked, std::int64_t total) {
  const auto log_binomial = [](std::int64_t a, std::int64_t b) {
    return std::lgamma(static_cast<long double>(a) + 1) - std::lgamma(static_cast<long double>(b) + 1) -
           std::lgamma(static_cast<long double>(a - b) + 1);
  };
  return log_binomial(marked, k) + log_binomial(total - marked, n - k) - log_binomial(total, n);
}

TEST(DrawWindows, HoldEveryCountThatCanReach1e300AndCutTheRest) {
  const std::int64_t total = 20000;
  const std::vector<std::int64_t> sizes{3, 400, 430, 4300, 19990};
  const long double floor_log = std::log(1e-300L);
  for (const std::int64_t marked : {1, 37, 2000, 10000, 19000, 19999, 20000}) {
    const std::vector<DrawWindow> windows = draw_windows(sizes, marked, total);
    ASSERT_FALSE(windows.empty());
    // Each window starts at least two past the previous one's last, so windows never touch or
    // overlap.
    for (std::size_t w = 1; w < windows.size(); ++w) EXPECT_GT(windows[w].first, windows[w - 1].last + 1) << marked;
    const auto inside = [&](std::int64_t k) {
      for (const DrawWindow& window : windows) {
        if (window.first <= k && k <= window.last) return true;
      }
      return false;
    };
    for (std::int64_t k = 0; k <= std::min(marked, sizes.back()); ++k) {
      bool matters = false;
      for (const std::int64_t n : sizes) {
        // The bounds test comes first, so log_chance is only evaluated for counts possible at size
        // n, where every binomial argument is non-negative.
        matters = matters || (k <= n && n - k <= total - marked && log_chance(k, n, marked, total) >= floor_log);
      }
      EXPECT_TRUE(!matters || inside(k)) << "k " << k << " of " << marked;
    }
    if (marked == 10000) {
      // 4300 drawn hold about 2150 marked; 700 or 3600 has a chance near 1e-400.
      EXPECT_FALSE(inside(700));
      EXPECT_FALSE(inside(3600));
    }
  }
}

}  // namespace
}  // namespace richnull::summary
