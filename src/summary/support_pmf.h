#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace richnull::summary {

// One size's richness distribution over its support: values[i] = P(R = first + i), and 0
// for every richness outside.
struct SupportPmf {
  SupportPmf() = default;
  // Probabilities from richness 0 up, as the pass and the tables of tests hold them.
  // cppcheck-suppress noExplicitConstructor
  SupportPmf(std::vector<double> from_zero) : values(std::move(from_zero)) {}  // NOLINT(google-explicit-constructor)
  SupportPmf(std::int64_t first_richness, std::vector<double> probabilities, double bound = 0.0)
      : first(first_richness), values(std::move(probabilities)), error_bound(bound) {}

  std::int64_t first = 0;
  std::vector<double> values;
  // A bound on the relative error of every value from 1e-300 up, and of every sum of
  // them; below 1e-300 the error is at most 1e-300 times it, and values below about
  // 1e-306 are left out. 0 where the values are exact up to double rounding.
  double error_bound = 0.0;

  std::int64_t last() const { return first + static_cast<std::int64_t>(values.size()) - 1; }
  double at(std::int64_t r) const {
    return r >= first && r <= last() ? values[static_cast<std::size_t>(r - first)] : 0.0;
  }
};

}  // namespace richnull::summary
