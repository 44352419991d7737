#pragma once

#include <cstdint>
#include <vector>

#include "summary/support_pmf.h"

namespace richnull::summary {

// The distribution of R, the species present in a uniformly random subset of size of the
// individuals of species with the abundances abund (each above 0), by exponential tilting.
//
// Drawing every individual independently with chance p makes the species independent;
// given the subset's size T = size the draw is uniform whatever p, so
//   P(R = r | T = size) = P_p(R = r, T = size) / P_p(T = size).
// The joint chance is a Fourier coefficient in T of a product over the species, each
// factor linear in R's generating variable: at each node of the trapezoidal rule on the
// unit circle a recursion over the species gives every r at once. Each range of r is
// taken under its own saddle-point tilt (p and a weight per present species), where its
// integrand has no cancellation to speak of. Species that a subset of this size misses
// with chance below 1e-312 / species are taken as present. Every value carries a bound
// of its error that adds the aliasing of the rule (a Chernoff bound), the nodes left
// out (a majorant of the integrand there), the mass trimmed from the recursion, the
// species taken as present and the rounding; see doc/exact-distribution.md.
//
// The work grows with the species whose presence is uncertain, times the richness range
// of the recursion, times the nodes (a few dozen per range), independently of the size.
SupportPmf tilted_distribution(const std::vector<std::int64_t>& abund, std::int64_t size);

// The same for nearby sizes at once, one distribution per size: under one tilt the
// recursions do not depend on the size, so the sizes share their ranges' recursions and
// each takes the nodes' sums with its own phase. Sizes further apart than a standard
// deviation or so of the number drawn cost more ranges than they share (see
// nearby_sizes()). Each distribution is bounded as tilted_distribution() bounds it.
std::vector<SupportPmf> tilted_distributions(const std::vector<std::int64_t>& abund,
                                             const std::vector<std::int64_t>& sizes);

// The distinct ascending sizes of a community with the abundances abund, cut into groups
// for tilted_distributions(): each spans at most spread standard deviations of the number
// drawn given the richness, under the tilt at its smallest size's mean.
std::vector<std::vector<std::int64_t>> nearby_sizes(const std::vector<std::int64_t>& abund,
                                                    const std::vector<std::int64_t>& sizes, double spread);

// The middle of the same distribution at a fraction of its cost: the values of the one
// range served by the tilt at the mean richness, as chances P(R = first + i | size), over
// the span where each has a bound, and a bound on the sum of their absolute errors. They
// are not scaled: the chance outside their span is 1 less their sum, within that bound.
// For what needs only the middle, such as quantiles.
struct CentreValues {
  std::int64_t first = 0;
  std::vector<double> values;
  double absolute_error = 0.0;
};
CentreValues tilted_centre(const std::vector<std::int64_t>& abund, std::int64_t size);

}  // namespace richnull::summary
