/*
 * Checks community abundances and subset sizes, throwing std::invalid_argument naming the bad
 * number, and adds values held as logarithms.
 */
#include "summary/present_species.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace richnull::summary {

PresentSpecies present_species(const std::vector<std::int64_t>& abund) {
  PresentSpecies present;
  for (const std::int64_t a : abund) {
    if (a < 0) throw std::invalid_argument("abundance " + std::to_string(a) + " is negative");
    if (a > 0) present.abundances.push_back(a);
    present.individuals += a;
  }
  return present;
}

void check_subset_sizes(const std::vector<std::int64_t>& sizes, std::int64_t individuals) {
  for (const std::int64_t n : sizes) {
    if (n < 0 || n > individuals) {
      throw std::invalid_argument("a subset of " + std::to_string(n) + " individuals is not possible from " +
                                  std::to_string(individuals));
    }
  }
}

double log_add(double x, double y) {
  // With x the larger, exp(y - x) is at most 1 and cannot overflow: log_add(log 2, log 2) = log 2
  // + log1p(1) = log 4.
  if (x < y) std::swap(x, y);
  // Also covers both being -infinity, where y - x would be NaN.
  if (y == -std::numeric_limits<double>::infinity()) return x;
  return x + std::log1p(std::exp(y - x));
}

}  // namespace richnull::summary
