#include "summary/exact_distribution.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "summary/richness_pass.h"

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

const std::vector<double>& RichnessDistributions::pmf(std::int64_t size) const {
  const auto found = std::lower_bound(sizes.begin(), sizes.end(), size);
  if (found == sizes.end() || *found != size) {
    throw std::out_of_range("no exact distribution was computed for subsets of " + std::to_string(size));
  }
  return pmfs[at(found - sizes.begin())];
}

RichnessDistributions exact_distributions(const std::vector<std::int64_t>& abund,
                                          const std::vector<std::int64_t>& sizes, const PassProgress& progress) {
  std::vector<std::int64_t> present;
  std::int64_t total = 0;
  for (const std::int64_t a : abund) {
    if (a < 0) throw std::invalid_argument("abundance " + std::to_string(a) + " is negative");
    if (a > 0) present.push_back(a);
    total += a;
  }
  if (total > max_exact_individuals) {
    throw std::invalid_argument(std::to_string(total) + " individuals are too many for the exact distribution");
  }
  RichnessDistributions result;
  result.species = static_cast<std::int32_t>(present.size());
  result.sizes = sizes;
  std::sort(result.sizes.begin(), result.sizes.end());
  result.sizes.erase(std::unique(result.sizes.begin(), result.sizes.end()), result.sizes.end());
  for (const std::int64_t n : result.sizes) {
    if (n < 0 || n > total) {
      throw std::invalid_argument("a subset of " + std::to_string(n) + " individuals is not possible from " +
                                  std::to_string(total));
    }
  }
  if (result.sizes.empty()) return result;

  // The abundant species first: their wide weights meet the few richness values of the
  // first steps, and the many rare species after them have narrow ones.
  std::sort(present.begin(), present.end(), std::greater<>());
  RichnessPass pass(result.sizes, total, result.species);
  std::int64_t added = 0;
  for (const std::int64_t a : present) {
    pass.add(a);
    if (progress) progress(++added, result.species);
  }
  for (const std::int64_t n : result.sizes) {
    result.pmfs.emplace_back(at(result.species + 1), 0.0);
    pass.read(n, result.pmfs.back());
  }
  return result;
}

}  // namespace richnull::summary
