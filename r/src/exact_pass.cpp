#include "exact_pass.h"

#include <Rcpp.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "data/run_error.h"

namespace richnull::r {

std::vector<std::int64_t> whole_numbers(const std::vector<double>& values) {
  std::vector<std::int64_t> whole;
  whole.reserve(values.size());
  for (const double value : values) whole.push_back(static_cast<std::int64_t>(value));
  return whole;
}

summary::RichnessDistributions exact_pass(const std::vector<std::int64_t>& abund, std::vector<std::int64_t> sizes) {
  const std::int64_t total = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
  if (total > summary::max_exact_individuals) {
    throw RunError(RunError::Problem::too_many_individuals, "the exact distribution takes at most " +
                                                                std::to_string(summary::max_exact_individuals) +
                                                                " individuals; comm holds " + std::to_string(total) +
                                                                ": give exact = FALSE for the summary without it");
  }
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  // Between species, on this thread, so that Ctrl-C stops a long pass.
  const summary::PassProgress interruptible = [](std::int64_t, std::int64_t) { Rcpp::checkUserInterrupt(); };
  return summary::exact_distributions(abund, sizes, interruptible);
}

}  // namespace richnull::r
