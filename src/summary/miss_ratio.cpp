#include "summary/miss_ratio.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "summary/compensated_sum.h"

namespace richnull::summary {

std::vector<double> log_miss_ratios(std::int64_t totind, std::int64_t size, const std::vector<std::int64_t>& points) {
  if (size < 0 || size > totind) throw std::out_of_range("subset size outside 0 ... number of individuals");
  std::vector<double> logs;
  logs.reserve(points.size());
  CompensatedSum log_ratio;
  std::int64_t previous = 0;
  const std::int64_t reachable = totind - size;  // the most individuals a subset can miss
  const auto n = static_cast<double>(size);
  for (const std::int64_t x : points) {
    if (x < previous) throw std::invalid_argument("points must ascend");
    if (x > reachable) {
      logs.push_back(-std::numeric_limits<double>::infinity());
      continue;
    }
    const std::int64_t gap = x - previous;
    // Every quotient below is above -1: the denominators stay above the numerators
    // because x <= totind - size.
    if (gap <= size) {
      for (std::int64_t j = previous; j < x; ++j) log_ratio.add(std::log1p(-n / static_cast<double>(totind - j)));
    } else {
      const auto g = static_cast<double>(gap);
      const std::int64_t left = totind - previous;
      for (std::int64_t i = 0; i < size; ++i) log_ratio.add(std::log1p(-g / static_cast<double>(left - i)));
    }
    previous = x;
    logs.push_back(log_ratio.value());
  }
  return logs;
}

}  // namespace richnull::summary
