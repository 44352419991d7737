#include "exact_pass.h"

#include <Rcpp.h>

#include <algorithm>
#include <string>

namespace richnull::r {

std::vector<std::int64_t> whole_numbers(const std::vector<double>& values) {
  std::vector<std::int64_t> whole;
  whole.reserve(values.size());
  for (const double value : values) whole.push_back(static_cast<std::int64_t>(value));
  return whole;
}

summary::RichnessDistributions exact_pass(const std::vector<std::int64_t>& abund, std::vector<std::int64_t> sizes,
                                          int threads) {
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  // Between steps, on this thread (the pass calls it on the calling thread only, whatever
  // the threads), so that Ctrl-C stops a long computation.
  const summary::ExactProgress interruptible = [](std::int64_t, std::int64_t, const char*) {
    Rcpp::checkUserInterrupt();
  };
  return summary::exact_distributions(abund, sizes, interruptible, threads);
}

}  // namespace richnull::r
