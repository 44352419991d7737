#include "summary/miss_ratio.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace richnull::summary {

std::vector<double> log_miss_ratios(std::int64_t totind, std::int64_t size, const std::vector<std::int64_t>& points) {
  if (size < 0 || size > totind) throw std::out_of_range("subset size outside 0 ... number of individuals");
  std::vector<double> logs;
  logs.reserve(points.size());
  MissRatioWalk walk(totind, size);
  std::int64_t previous = 0;  // the last point a subset can miss
  for (const std::int64_t x : points) {
    if (x < previous) throw std::invalid_argument("points must ascend");
    logs.push_back(walk.at(x));
    if (x <= totind - size) previous = x;
  }
  return logs;
}

double MissRatioWalk::at(std::int64_t x) {
  // The most individuals a subset can miss.
  if (x > totind_ - size_) return -std::numeric_limits<double>::infinity();
  const std::int64_t gap = x - previous_;
  // Every quotient below is above -1: the denominators stay above the numerators because
  // x <= totind - size.
  if (gap <= size_) {
    const auto n = static_cast<double>(size_);
    for (std::int64_t j = previous_; j < x; ++j) log_ratio_.add(std::log1p(-n / static_cast<double>(totind_ - j)));
  } else {
    const auto g = static_cast<double>(gap);
    const std::int64_t left = totind_ - previous_;
    for (std::int64_t i = 0; i < size_; ++i) log_ratio_.add(std::log1p(-g / static_cast<double>(left - i)));
  }
  previous_ = x;
  return log_ratio_.value();
}

}  // namespace richnull::summary
