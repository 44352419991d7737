#include "summary/normal_quantile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace richnull::summary {
namespace {

TEST(NormalQuantile, KnownValues) {
  EXPECT_EQ(normal_quantile(0.5), 0.0);
  EXPECT_NEAR(normal_quantile(0.975), 1.959963984540054, 2e-15);
  EXPECT_NEAR(normal_quantile(0.025), -1.959963984540054, 2e-15);
  EXPECT_NEAR(normal_quantile(0.8413447460685429), 1.0, 1e-15);
  EXPECT_EQ(normal_quantile(0.0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(normal_quantile(1.0), std::numeric_limits<double>::infinity());
  for (const double p : {-1e-300, 1.0000000000000002, std::nan("")}) {
    EXPECT_THROW(normal_quantile(p), std::domain_error) << p;
  }
}

// Back through Phi, by erf in the middle, where Phi(x) - 1/2 keeps its digits, and by erfc
// in the tails: all three branches of the rational functions, to the precision the
// round trip itself allows. A relative error e in the tail chance moves x by about
// e / |x|, and erfc loses about x^2 ulps of its argument's rounding.
TEST(NormalQuantile, InvertsThePhiOfEveryBranch) {
  const double eps = std::numeric_limits<double>::epsilon();
  for (double x = -37.5; x <= 37.5; x += 0.0625) {
    const double z = x / std::sqrt(2.0);
    if (std::fabs(x) < 1.1) {
      // |p - 1/2| <= 0.425, the central branch.
      const double q = 0.5 * std::erf(z);
      EXPECT_NEAR(normal_quantile(0.5 + q), x, 1e-15 + 2e-15 * std::fabs(x)) << x;
      continue;
    }
    const double tail = 0.5 * std::erfc(std::fabs(z));
    const double found = x < 0 ? normal_quantile(tail) : -normal_quantile(tail);
    EXPECT_NEAR(found, x, (4.0 + 2.0 * x * x) * eps / std::fabs(x) + 4.0 * eps * std::fabs(x)) << x;
  }
}

TEST(NormalQuantile, IsOddWhereOneMinusPIsExact) {
  for (const double p : {0x1p-40, 0x1p-10, 0.0625, 0.3125, 0.4375}) {
    EXPECT_EQ(normal_quantile(1.0 - p), -normal_quantile(p)) << p;
  }
}

}  // namespace
}  // namespace richnull::summary
