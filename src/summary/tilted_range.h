#pragma once

#include <cstdint>
#include <vector>

#include "summary/tilt.h"

namespace richnull::summary {

// The values of one range of richness under one tilt: log P(R = first + i | T = size) up
// to a constant shared by every range of the size, each with a bound on its relative
// error (infinite where the range does not bound it below half of the value).
struct RangeValues {
  std::int64_t first = 0;  // of the uncertain species' richness
  std::vector<double> log_value;
  std::vector<double> error;
  double log_estimate = 0.0;  // of the centre, from the tilt alone
};

// The ranges of one subset size of a community: the species whose presence is uncertain,
// the individuals in all and the size. See doc/exact-distribution.md for the sum and its
// error bound.
class TiltedRanges {
 public:
  TiltedRanges(const UncertainSpecies& species, std::int64_t total, std::int64_t size);

  // The values near the tilt's mean richness. With more_nodes, that many times the nodes
  // near 0, for a richness whose integrand the majorant of the nodes left out bounds
  // poorly.
  RangeValues range(const Tilt& tilt, double more_nodes = 1.0) const;

 private:
  struct Setup;
  struct NodeSums;
  Setup setup(const Tilt& tilt, double more_nodes) const;
  // Each runs the setup's recursion with coefficients of its own.
  NodeSums node_sums(Setup& setup, double more_nodes) const;
  std::vector<double> left_out_bound(Setup& setup) const;
  std::vector<double> aliasing_bound(Setup& setup) const;

  const UncertainSpecies& species_;
  std::int64_t total_;
  std::int64_t size_;
  double log1m_p0_;
};

}  // namespace richnull::summary
