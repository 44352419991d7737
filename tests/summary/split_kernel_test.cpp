#include "summary/split_kernel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace richnull::summary {
namespace {

// The weights of each k are the hypergeometric chances of x own individuals among k drawn
// from before + abundance: they add up to 1, with the closed-form mean and variance
//   k a / N   and   k (a / N) (1 - a / N) (N - k) / (N - 1),
// and are cut only where the chance is below 1e-300.
TEST(SplitKernel, WeighsEachDrawCountByTheHypergeometric) {
  struct Case {
    std::int64_t abundance, before, first_k;
  };
  const Case cases[] = {{1, 0, 0},          {5, 3, 0},           {1, 20000, 4288}, {2153, 0, 2144},
                        {400, 15000, 4000}, {2000, 19000, 3200}, {30, 100, 96}};
  for (const Case& c : cases) {
    const std::int64_t total = c.before + c.abundance;
    const std::int64_t largest_k = std::min<std::int64_t>(c.first_k + 20, total);
    SplitKernel kernel;
    kernel.prepare(c.abundance, c.before, largest_k);
    kernel.fill(c.first_k);
    ASSERT_LE(kernel.first_x(), kernel.last_x());
    for (std::int64_t l = 0; l < kernel_lanes; ++l) {
      const std::int64_t k = c.first_k + l;
      double sum = 0.0;
      double mean = 0.0;
      for (std::int64_t x = kernel.first_x(); x <= kernel.last_x(); ++x) {
        sum += kernel.weights(x)[l];
        mean += static_cast<double>(x) * kernel.weights(x)[l];
      }
      if (k > largest_k) {
        EXPECT_EQ(sum, 0.0) << "lane past the largest k";
        continue;
      }
      double variance = 0.0;
      for (std::int64_t x = kernel.first_x(); x <= kernel.last_x(); ++x) {
        variance += (static_cast<double>(x) - mean) * (static_cast<double>(x) - mean) * kernel.weights(x)[l];
      }
      const double share = static_cast<double>(c.abundance) / static_cast<double>(total);
      const double exact_mean = static_cast<double>(k) * share;
      const double exact_variance =
          total > 1 ? exact_mean * (1.0 - share) * static_cast<double>(total - k) / static_cast<double>(total - 1)
                    : 0.0;
      EXPECT_NEAR(sum, 1.0, 1e-14) << "k " << k;
      EXPECT_NEAR(mean, exact_mean, 1e-13 * std::max(exact_mean, 1.0)) << "k " << k;
      EXPECT_NEAR(variance, exact_variance, 1e-12 * std::max(exact_variance, 1e-3)) << "k " << k;
      // The weights just outside the range kept are below 1e-300, by log-gamma.
      for (const std::int64_t x : {kernel.first_x() - 1, kernel.last_x() + 1}) {
        if (x < 0 || x > std::min(c.abundance, k) || k - x > c.before) continue;
        const auto log_binomial = [](std::int64_t a, std::int64_t b) {
          const auto factorial = [](std::int64_t m) { return std::lgamma(static_cast<double>(m) + 1.0); };
          return factorial(a) - factorial(b) - factorial(a - b);
        };
        const double log_weight = log_binomial(c.abundance, x) + log_binomial(c.before, k - x) - log_binomial(total, k);
        EXPECT_LT(log_weight, std::log(1e-300) + 1.0) << "k " << k << ", x " << x;
      }
    }
  }
}

}  // namespace
}  // namespace richnull::summary
