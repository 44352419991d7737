#pragma once

#include <cstdint>
#include <vector>

#include "summary/compensated_sum.h"
#include "summary/tilt.h"

namespace richnull::summary {

// The values of one range of richness under one tilt for one size: log P(R = first + i |
// T = size) up to a constant shared by every range of the size, each with a bound on its
// relative error (infinite where the range does not bound it below half of the value).
struct RangeValues {
  std::int64_t first = 0;  // of the uncertain species' richness
  std::vector<double> log_value;
  std::vector<double> error;
  double log_estimate = 0.0;  // of the centre, from the tilt alone
};

// The ranges of nearby subset sizes of a community: the species whose presence is
// uncertain (at every one of the sizes), the individuals in all and the sizes. Under one
// tilt the recursions over the species do not depend on the size, which only turns the
// phase of each node's sum: the sizes share them. See doc/exact-distribution.md for the
// sum and its error bound.
class TiltedRanges {
 public:
  TiltedRanges(const UncertainSpecies& species, std::int64_t total, std::vector<std::int64_t> sizes);

  // The values near the tilt's mean richness, one set per size. With more_nodes, that
  // many times the nodes near 0, for a richness whose integrand the majorant of the nodes
  // left out bounds poorly.
  std::vector<RangeValues> range(const Tilt& tilt, double more_nodes = 1.0) const;

 private:
  struct Setup;
  struct NodeSums;
  Setup setup(const Tilt& tilt, double more_nodes) const;
  // Each runs the setup's recursion with coefficients of its own.
  std::vector<NodeSums> node_sums(Setup& setup, double more_nodes) const;
  std::vector<double> left_out_bound(Setup& setup) const;
  std::vector<std::vector<double>> aliasing_bound(Setup& setup) const;
  // E[rho^T ; R = r] over the range, by a recursion re-centred by a weight exp(shift) per
  // present species; its values times exp(log_scale - shift r) are the expectations.
  struct ChernoffValues {
    const double* values = nullptr;  // the recursion's, indexed by r
    double shift = 0.0;
    CompensatedSum log_scale;
  };
  ChernoffValues chernoff_values(Setup& setup, double rho) const;
  static void take_smaller_bounds(const Setup& setup, const ChernoffValues& at_rho, double log_limit,
                                  std::vector<double>& best);

  const UncertainSpecies& species_;
  std::int64_t total_;
  std::vector<std::int64_t> sizes_;
  std::vector<double> log1m_p0_;  // per size, log(1 - size / total)
};

}  // namespace richnull::summary
