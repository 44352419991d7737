#include "summary/exact_statistics.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "summary/compensated_sum.h"
#include "summary/normal_quantile.h"

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// P(first <= R <= last), the bounds clipped to the distribution, summed from first up
// or from last down: from the far end of a tail, so that its small terms come first.
double tail(const std::vector<double>& pmf, std::int64_t first, std::int64_t last, bool from_first) {
  first = std::max(first, std::int64_t{0});
  last = std::min(last, static_cast<std::int64_t>(pmf.size()) - 1);
  CompensatedSum sum;
  if (from_first) {
    for (std::int64_t r = first; r <= last; ++r) sum.add(pmf[at(r)]);
  } else {
    for (std::int64_t r = last; r >= first; --r) sum.add(pmf[at(r)]);
  }
  return sum.value();
}

double probability(const std::vector<double>& pmf, std::int64_t x) {
  return x >= 0 && at(x) < pmf.size() ? pmf[at(x)] : 0.0;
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

Deviations deviations(const std::vector<double>& pmf) {
  Deviations result;
  result.mode = std::max_element(pmf.begin(), pmf.end()) - pmf.begin();
  CompensatedSum total;
  CompensatedSum first;
  CompensatedSum second;
  for (std::size_t r = 0; r < pmf.size(); ++r) {
    const auto d = static_cast<double>(static_cast<std::int64_t>(r) - result.mode);
    total.add(pmf[r]);
    first.add(d * pmf[r]);
    second.add(d * d * pmf[r]);
  }
  result.first = first.value() / total.value();
  result.second = second.value() / total.value();
  return result;
}

}  // namespace

double richness_mean(const std::vector<double>& pmf) {
  const Deviations d = deviations(pmf);
  return static_cast<double>(d.mode) + d.first;
}

double richness_variance(const std::vector<double>& pmf) {
  const Deviations d = deviations(pmf);
  return std::max(d.second - d.first * d.first, 0.0);
}

std::int64_t richness_quantile(const std::vector<double>& pmf, double p) {
  if (!(p >= 0.0 && p <= 1.0)) throw std::domain_error("no quantile at p = " + std::to_string(p));
  std::int64_t last_positive = -1;
  CompensatedSum cdf;
  for (std::size_t r = 0; r < pmf.size(); ++r) {
    if (pmf[r] <= 0.0) continue;
    last_positive = static_cast<std::int64_t>(r);
    cdf.add(pmf[r]);
    if (cdf.value() >= p) return last_positive;
  }
  if (last_positive < 0) throw std::domain_error("no quantile of a distribution without probability");
  return last_positive;
}

double p_lower(const std::vector<double>& pmf, std::int64_t x) { return tail(pmf, below_all, x, true); }

double p_upper(const std::vector<double>& pmf, std::int64_t x) { return tail(pmf, x, above_all, false); }

double mid_p(const std::vector<double>& pmf, std::int64_t x) {
  return tail(pmf, below_all, x - 1, true) + 0.5 * probability(pmf, x);
}

double probit_ses(const std::vector<double>& pmf, std::int64_t x) {
  const double half = 0.5 * probability(pmf, x);
  const double lower = tail(pmf, below_all, x - 1, true) + half;
  const double upper = tail(pmf, x + 1, above_all, false) + half;
  return lower <= upper ? normal_quantile(lower) : -normal_quantile(upper);
}

}  // namespace richnull::summary
