#include "sampling/hypergeometric.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace richnull::sampling {

namespace {

// Covers every count of a data set of up to 65535 individuals; beyond, Stirling's
// series costs one logarithm.
constexpr std::int64_t table_size = 1 << 16;

// log(k!) for k < table_size, summed once; the sums are exact to a few units in the last
// place, far below the acceptance test's needs.
const std::vector<double>& log_factorials() {
  static const std::vector<double> table = [] {
    std::vector<double> t(table_size);
    long double sum = 0;
    for (std::int64_t k = 1; k < table_size; ++k) {
      sum += std::log(static_cast<long double>(k));
      t[static_cast<std::size_t>(k)] = static_cast<double>(sum);
    }
    return t;
  }();
  return table;
}

// Below this many draws (after the symmetries) the urn is simulated item by item: a
// handful of bounded integers costs less than one attempt of the ratio-of-uniforms
// method with its four log-factorials.
constexpr std::int64_t simulate_below = 16;

// Draws `draws` items one at a time; `draws` is at most simulate_below. An urn beyond 2^32
// items needs whole outputs for each draw.
std::int64_t simulate(Engine& engine, std::int64_t good, std::int64_t total, std::int64_t draws) {
  constexpr std::int64_t half_output_urn = std::int64_t{1} << 32;
  std::int64_t found = 0;
  for (std::int64_t i = 0; i < draws; ++i) {
    const auto left = static_cast<std::uint64_t>(total - i);
    const auto item = static_cast<std::int64_t>(total - i <= half_output_urn ? uniform_below(engine, left)
                                                                             : uniform_below_64(engine, left));
    if (item < good - found) ++found;
  }
  return found;
}

// Stadlober (1989): the constants 2 sqrt(2/e) and 3 - 2 sqrt(3/e) of the hat.
constexpr double d1 = 1.7155277699214135;
constexpr double d2 = 0.8989161620588988;

// The mode of the urn's distribution, floor((n + 1)(m + 1) / (total + 2)), exact for any
// urn: the quotient in doubles, corrected by 128-bit products where it rounded.
std::int64_t exact_mode(std::int64_t m, std::int64_t total, std::int64_t n) {
  using Wide = pcg64::state_type;  // 128 bits
  const Wide top = Wide(static_cast<std::uint64_t>(n + 1)) * static_cast<std::uint64_t>(m + 1);
  const auto below = static_cast<std::uint64_t>(total + 2);
  auto mode = static_cast<std::int64_t>(static_cast<double>(n + 1) * static_cast<double>(m + 1) /
                                        static_cast<double>(total + 2));
  while (mode > 0 && Wide(static_cast<std::uint64_t>(mode)) * below > top) --mode;
  while (Wide(static_cast<std::uint64_t>(mode + 1)) * below <= top) ++mode;
  return mode;
}

// Within this many values of the mode, the acceptance test multiplies the ratios of
// neighbouring weights rather than taking four log-factorials, most of them a logarithm
// each on the urns of deep tables: a ratio costs a few multiplications, a logarithm the
// time of about ten of them.
constexpr std::int64_t product_reach = 48;

// The weight of k relative to the mode's, W(k) / W(mode) with W(k) = 1 / (k! (m - k)!
// (n - k)! (rest - n + k)!), as the product of the ratios of neighbouring weights from k
// to the mode. Every ratio on the way is at most 1 (the weights fall away from the mode),
// so the product only shrinks and the walk stops once it is below `least`. Four ratios
// share a division: a factor is below 2^126, four of them below a double's range. The
// walk takes whole groups of four, the steps past its end multiplying by 1, so that the
// only branch left is the one per group: the steps' count is a coin toss to the
// predictor.
double weight_ratio(std::int64_t m, std::int64_t rest, std::int64_t n, std::int64_t mode, std::int64_t k,
                    double least) {
  constexpr std::int64_t per_division = 4;
  const bool above = k > mode;
  const std::int64_t first = above ? mode : k;
  const std::int64_t steps = above ? k - mode : mode - k;
  double ratio = 1.0;
  for (std::int64_t done = 0; done < steps && ratio >= least; done += per_division) {
    // W(i + 1) / W(i) = (m - i)(n - i) / ((i + 1)(rest - n + i + 1)), >= 1 below the mode.
    double rising = 1.0;
    double falling = 1.0;
    for (std::int64_t t = 0; t < per_division; ++t) {
      const std::int64_t i = first + done + t;
      const bool on_walk = done + t < steps;
      rising *= on_walk ? static_cast<double>(m - i) * static_cast<double>(n - i) : 1.0;
      falling *= on_walk ? static_cast<double>(i + 1) * static_cast<double>(rest - n + i + 1) : 1.0;
    }
    ratio *= above ? rising / falling : falling / rising;
  }
  return ratio;
}

// HRUA for an urn whose marked items are the minority (m <= total - m) and at most half
// of it drawn (n <= total - n). A proposal k is accepted when u^2 <= W(k) / W(mode):
// near the mode by the product of ratios, farther by log-factorials with their squeezes.
std::int64_t ratio_of_uniforms(Engine& engine, std::int64_t m, std::int64_t total, std::int64_t n) {
  const std::int64_t rest = total - m;
  // One division each for the centre and the variance, n m / N and n (N - n) m (N - m) /
  // (N^2 (N - 1)), side by side: the next sample's urn waits for this variate, so the
  // setup's latency is what a split costs.
  const auto total_d = static_cast<double>(total);
  const double a = static_cast<double>(n) * static_cast<double>(m) / total_d + 0.5;
  const double variance = static_cast<double>(n) * static_cast<double>(total - n) *
                          (static_cast<double>(m) * static_cast<double>(rest)) /
                          (total_d * total_d * static_cast<double>(total - 1));
  const double h = d1 * std::sqrt(variance + 0.5) + d2;
  const std::int64_t mode = exact_mode(m, total, n);
  auto log_weight = [&](std::int64_t k) {
    return log_factorial(k) + log_factorial(m - k) + log_factorial(n - k) + log_factorial(rest - n + k);
  };
  // The mode's log-weight, taken only when a proposal lies beyond the product's reach.
  double g = 0.0;
  bool have_g = false;
  // The support ends at min(n, m); no cut-off in the far tail, so nothing is lost.
  const auto bound = static_cast<double>(std::min(n, m) + 1);
  for (;;) {
    const double u = uniform_double(engine);
    const double v = uniform_double(engine);
    if (u == 0.0) continue;
    // The division needs the draws alone, not the hat.
    const double x = a + h * ((v - 0.5) / u);
    if (x < 0.0 || x >= bound) continue;
    const auto k = static_cast<std::int64_t>(x);
    if (k - mode <= product_reach && mode - k <= product_reach) {
      if (u * u <= weight_ratio(m, rest, n, mode, k, u * u)) return k;
      continue;
    }
    if (!have_g) {
      g = log_weight(mode);
      have_g = true;
    }
    const double t = g - log_weight(k);
    if (u * (4.0 - u) - 3.0 <= t) return k;  // quick acceptance: below the log's lower bound
    if (u * (u - t) >= 1.0) continue;        // quick rejection: above its upper bound
    if (2.0 * std::log(u) <= t) return k;
  }
}

}  // namespace

double log_factorial(std::int64_t k) {
  if (k < table_size) return log_factorials()[static_cast<std::size_t>(k)];
  constexpr double half_log_2pi = 0.9189385332046728;
  const auto x = static_cast<double>(k);
  // Stirling's series to the 1/x^3 term; the next term is below 1e-15 here.
  return (x + 0.5) * std::log(x) - x + half_log_2pi + (1.0 / x) * (1.0 / 12.0 - 1.0 / (360.0 * x * x));
}

std::int64_t hypergeometric(Engine& engine, std::int64_t good, std::int64_t bad, std::int64_t draws) {
  const std::int64_t total = good + bad;
  // The distribution is symmetric in the marked and the drawn items, and drawing n items
  // leaves total - n undrawn ones: reduce to at most half of the urn marked and drawn.
  const bool swap_marks = good > bad;
  const std::int64_t m = swap_marks ? bad : good;
  const bool swap_draws = draws > total - draws;
  const std::int64_t n = swap_draws ? total - draws : draws;
  std::int64_t k = 0;
  if (m == 0 || n == 0) {
    k = 0;
  } else if (std::min(m, n) < simulate_below) {
    k = simulate(engine, std::max(m, n), total, std::min(m, n));
  } else {
    k = ratio_of_uniforms(engine, m, total, n);
  }
  // k counts the minority marks among the minority draws; undo the two reductions.
  if (swap_draws) k = m - k;
  if (swap_marks) k = draws - k;
  return k;
}

}  // namespace richnull::sampling
