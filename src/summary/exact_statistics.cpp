#include "summary/exact_statistics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "summary/compensated_sum.h"
#include "summary/normal_quantile.h"

namespace richnull::summary {

namespace {

// P(first <= R <= last), the bounds clipped to the distribution, summed from first up
// or from last down: from the far end of a tail, so that its small terms come first.
double tail(const SupportPmf& pmf, std::int64_t first, std::int64_t last, bool from_first) {
  first = std::max(first, pmf.first);
  last = std::min(last, pmf.last());
  CompensatedSum sum;
  if (from_first) {
    for (std::int64_t r = first; r <= last; ++r) sum.add(pmf.at(r));
  } else {
    for (std::int64_t r = last; r >= first; --r) sum.add(pmf.at(r));
  }
  return sum.value();
}

constexpr std::int64_t below_all = -1;
constexpr std::int64_t above_all = std::int64_t{1} << 62;

// The moments from the deviations d = r - mode, exact integers from a point near the mean,
// over the distribution scaled to total 1: a richness that hardly varies keeps the digits
// of its variance, which deviations from a rounded mean would bury. Of a unimodal
// distribution the mean lies within sqrt(3) sd of the mode, so E d^2 - (E d)^2 loses little
// to cancellation.
struct Deviations {
  std::int64_t mode = 0;
  double first = 0.0;   // E d
  double second = 0.0;  // E d^2
};

Deviations deviations(const SupportPmf& pmf) {
  Deviations result;
  const std::vector<double>& values = pmf.values;
  const auto mode_index = std::max_element(values.begin(), values.end()) - values.begin();
  result.mode = pmf.first + mode_index;
  CompensatedSum total;
  CompensatedSum first;
  CompensatedSum second;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto d = static_cast<double>(static_cast<std::int64_t>(i) - mode_index);
    total.add(values[i]);
    first.add(d * values[i]);
    second.add(d * d * values[i]);
  }
  result.first = first.value() / total.value();
  result.second = second.value() / total.value();
  return result;
}

}  // namespace

double richness_mean(const SupportPmf& pmf) {
  const Deviations d = deviations(pmf);
  return static_cast<double>(d.mode) + d.first;
}

double richness_variance(const SupportPmf& pmf) {
  const Deviations d = deviations(pmf);
  return std::max(d.second - d.first * d.first, 0.0);
}

std::int64_t richness_quantile(const SupportPmf& pmf, double p) {
  if (!(p >= 0.0 && p <= 1.0)) throw std::domain_error("no quantile at p = " + std::to_string(p));
  std::int64_t last_positive = -1;
  CompensatedSum cdf;
  for (std::size_t i = 0; i < pmf.values.size(); ++i) {
    if (pmf.values[i] <= 0.0) continue;
    last_positive = pmf.first + static_cast<std::int64_t>(i);
    cdf.add(pmf.values[i]);
    if (cdf.value() >= p) return last_positive;
  }
  if (last_positive < 0) throw std::domain_error("no quantile of a distribution without probability");
  return last_positive;
}

double p_lower(const SupportPmf& pmf, std::int64_t x) { return tail(pmf, below_all, x, true); }

double p_upper(const SupportPmf& pmf, std::int64_t x) { return tail(pmf, x, above_all, false); }

double mid_p(const SupportPmf& pmf, std::int64_t x) { return tail(pmf, below_all, x - 1, true) + 0.5 * pmf.at(x); }

double probit_ses(const SupportPmf& pmf, std::int64_t x) {
  const double half = 0.5 * pmf.at(x);
  const double lower = tail(pmf, below_all, x - 1, true) + half;
  const double upper = tail(pmf, x + 1, above_all, false) + half;
  return lower <= upper ? normal_quantile(lower) : -normal_quantile(upper);
}

}  // namespace richnull::summary
