#pragma once

#include <cstdint>
#include <numeric>
#include <vector>

namespace richnull::testing {

__extension__ typedef unsigned __int128 Wide;

inline Wide binomial(std::int64_t n, std::int64_t k) {
  if (k < 0 || k > n) return 0;
  Wide value = 1;
  // Each partial product is itself a binomial coefficient, so the division is exact.
  for (std::int64_t i = 1; i <= k; ++i) value = value * static_cast<Wide>(n - k + i) / static_cast<Wide>(i);
  return value;
}

// counts[n][r]: the subsets of n individuals that hold r species, from every choice of
// x_s individuals of each species s, which C(a_s, x_s) subsets make; in exact integers.
inline std::vector<std::vector<Wide>> enumerate_subsets(const std::vector<std::int64_t>& abund) {
  std::vector<std::int32_t> present;
  for (const std::int64_t a : abund) {
    if (a > 0) present.push_back(static_cast<std::int32_t>(a));
  }
  const std::int64_t total = std::accumulate(present.begin(), present.end(), std::int64_t{0});
  std::vector<std::vector<Wide>> counts(static_cast<std::size_t>(total) + 1, std::vector<Wide>(present.size() + 1));
  std::vector<std::int32_t> drawn(present.size(), 0);
  for (;;) {
    std::size_t n = 0;
    std::size_t r = 0;
    Wide ways = 1;
    for (std::size_t s = 0; s < present.size(); ++s) {
      n += static_cast<std::size_t>(drawn[s]);
      r += drawn[s] > 0;
      ways *= binomial(present[s], drawn[s]);
    }
    counts[n][r] += ways;
    std::size_t s = 0;
    while (s < present.size() && drawn[s] == present[s]) drawn[s++] = 0;
    if (s == present.size()) return counts;
    ++drawn[s];
  }
}

}  // namespace richnull::testing
