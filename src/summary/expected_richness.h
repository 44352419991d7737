#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace richnull::summary {

struct RichnessMoments {
  double expected = 0.0;  // mean richness
  double sd = 0.0;        // its standard deviation
};

// The exact richness of a uniformly random subset of the individuals, which is what every
// sample and group of a random placement is: each sample receives a uniformly random
// subset of its size, and a group the union of its samples' subsets.
//
// Species of equal abundance are handled together (abundance lists repeat few values), and
// the moments are kept per size, since samples of equal size are common.
class ExpectedRichness {
 public:
  explicit ExpectedRichness(const std::vector<std::int64_t>& abund);

  std::int64_t individuals() const { return totind_; }
  // Species with at least one individual: the most any sample or group can hold.
  std::int32_t species() const { return species_; }

  // Sum over species of 1 - C(N - a, n) / C(N, n); cheap enough to draw a curve with.
  double expected(std::int64_t size) const;

  // The expectation and the standard deviation, from
  //   var = sum_s p_s (1 - p_s) + sum_{s != t} [P(s and t absent) - P(s absent) P(t absent)],
  // P(s and t absent) = C(N - a_s - a_t, n) / C(N, n). Each covariance is computed as
  // P(s absent) P(t absent) expm1(log-ratio difference), so no term loses digits; only the
  // final sum can cancel, when the richness is nearly fixed (and its sd nearly 0).
  // Costs about (distinct abundances)^2 / 2 steps per size, and memory in proportion to
  // the distinct abundances only: the pairs are visited in order of their sum.
  RichnessMoments moments(std::int64_t size);

  // Computes the moments of all these sizes at once, on up to threads threads, so that
  // moments() finds them ready. Worth it for large data sets with many distinct sizes:
  // one visit of the pairs serves several sizes.
  void prepare(const std::vector<std::int64_t>& sizes, int threads);

 private:
  std::vector<RichnessMoments> compute_moments(const std::vector<std::int64_t>& sizes) const;

  std::int64_t totind_ = 0;
  std::int32_t species_ = 0;
  std::vector<std::int64_t> values_;  // distinct abundances above 0, ascending
  std::vector<double> counts_;        // species with each of them
  std::unordered_map<std::int64_t, RichnessMoments> cache_;
};

}  // namespace richnull::summary
