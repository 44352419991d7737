#include "summary/draw_windows.h"

#include <algorithm>
#include <cmath>

#include "summary/split_kernel.h"

namespace richnull::summary {

namespace {

// a H(b / a): the log of the bound on C(a, b).
double entropy(double a, double b) {
  double value = 0.0;
  if (b > 0.0) value += b * std::log(a / b);
  if (a - b > 0.0) value += (a - b) * std::log(a / (a - b));
  return value;
}

// The log of the bound on P(K = k) for one size, and its slope in k; concave in k.
struct Bound {
  double marked;    // drawn_from
  double unmarked;  // total - drawn_from
  double size;
  double offset;  // log(total + 1) - total H(size / total)

  double log_chance(double k) const { return entropy(marked, k) + entropy(unmarked, size - k) + offset; }
  double slope(double k) const { return std::log((marked - k) * (size - k) / (k * (unmarked - size + k))); }
};

// A little beyond log(negligible), against rounding.
const double floor_log = std::log(negligible) - 1.0;

// The k furthest from mean towards end, a bound of the support, where the bound still
// reaches negligible. Newton's steps on a concave function land outside the level set,
// where the tangent meets it, and then approach it from outside; the start is where
// Bernstein's inequality for the binomial of the same draws and chance gives out.
double furthest(const Bound& bound, double mean, double variance, double end) {
  if (bound.log_chance(end) >= floor_log) return end;
  const double limit = -floor_log;
  const double reach = limit / 3.0 + std::sqrt(limit * limit / 9.0 + 2.0 * limit * variance);
  double k = end > mean ? std::min(mean + reach, end) : std::max(mean - reach, end);
  for (int step = 0; step < 8; ++step) {
    const double excess = bound.log_chance(k) - floor_log;
    const double rate = bound.slope(k);
    if (!std::isfinite(rate) || rate == 0.0) return excess > 0.0 ? end : k;
    const double next = k - excess / rate;
    const bool outside = excess <= 0.0;
    if (outside && std::fabs(next - k) < 0.5) return k;
    k = std::clamp(next, std::min(mean, end), std::max(mean, end));
  }
  return bound.log_chance(k) < floor_log ? k : end;
}

}  // namespace

std::vector<DrawWindow> draw_windows(const std::vector<std::int64_t>& sizes, std::int64_t drawn_from,
                                     std::int64_t total) {
  const auto marked = static_cast<double>(drawn_from);
  const auto all = static_cast<double>(total);
  std::vector<DrawWindow> windows;
  for (const std::int64_t n : sizes) {
    DrawWindow window{std::max(n - (total - drawn_from), std::int64_t{0}), std::min(n, drawn_from)};
    if (window.first < window.last) {
      const auto size = static_cast<double>(n);
      const Bound bound{marked, all - marked, size, std::log1p(all) - entropy(all, size)};
      const double mean = size * marked / all;
      const double variance = mean * (1.0 - marked / all);
      // A count more on each side, against rounding.
      const double below = furthest(bound, mean, variance, static_cast<double>(window.first));
      const double above = furthest(bound, mean, variance, static_cast<double>(window.last));
      window.first = std::max(window.first, static_cast<std::int64_t>(std::floor(below)) - 1);
      window.last = std::min(window.last, static_cast<std::int64_t>(std::ceil(above)) + 1);
    }
    windows.push_back(window);
  }
  // The windows need not move monotonically with n: sorted, then merged.
  std::sort(windows.begin(), windows.end(), [](const DrawWindow& a, const DrawWindow& b) { return a.first < b.first; });
  std::vector<DrawWindow> merged;
  for (const DrawWindow& window : windows) {
    if (!merged.empty() && window.first <= merged.back().last + 1) {
      merged.back().last = std::max(merged.back().last, window.last);
    } else {
      merged.push_back(window);
    }
  }
  return merged;
}

}  // namespace richnull::summary
