#pragma once

#include <cstdint>
#include <vector>

#include "summary/compensated_sum.h"

namespace richnull::summary {

// For each x of points (ascending, none negative): the natural log of
// C(totind - x, size) / C(totind, size), the chance that a uniformly random subset of
// size of the totind individuals misses all x individuals of a given set;
// -infinity where x > totind - size, since such a subset cannot miss them all.
//
// The ratio for x follows from that for the point before it, x', by the shorter of two
// exact products: over the gap,     prod_{j=x'}^{x-1} (1 - size / (totind - j)),
//                  or over the size, prod_{i=0}^{size-1} (1 - (x - x') / (totind - x' - i)),
// each factor taken as log1p of a quotient of exact integers, and all of them added with
// carried rounding error. Nothing overflows and the log keeps about 15 digits, so that
// 1 - ratio = -expm1(log) stays exact to the last digits even for ratios near 1. The cost
// for all points together is at most min(largest point, points * size) terms.
std::vector<double> log_miss_ratios(std::int64_t totind, std::int64_t size, const std::vector<std::int64_t>& points);

// The same logs one point at a time, for points that ascend: at(x) gives the very digits
// log_miss_ratios gives at x after the same points before it.
class MissRatioWalk {
 public:
  MissRatioWalk(std::int64_t totind, std::int64_t size) : totind_(totind), size_(size) {}

  double at(std::int64_t x);

 private:
  std::int64_t totind_;
  std::int64_t size_;
  std::int64_t previous_ = 0;
  CompensatedSum log_ratio_;
};

}  // namespace richnull::summary
