#include "summary/expected_richness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "sampling/worker_pool.h"
#include "summary/compensated_sum.h"
#include "summary/miss_ratio.h"

namespace richnull::summary {

namespace {

// Position of the pair (k, l), k <= l, in the upper triangle of a distinct x distinct
// table stored row by row.
std::size_t triangle(std::size_t k, std::size_t l, std::size_t distinct) {
  return k * (2 * distinct - k + 1) / 2 + (l - k);
}

}  // namespace

ExpectedRichness::ExpectedRichness(const std::vector<std::int64_t>& abund) {
  // The number of species with each abundance.
  std::map<std::int64_t, std::int64_t> species_per_abundance;
  for (const std::int64_t a : abund) {
    totind_ += a;
    if (a > 0) ++species_per_abundance[a];  // a species without individuals is never present
  }
  for (const auto& [value, count] : species_per_abundance) {
    values_.push_back(value);
    counts_.push_back(static_cast<double>(count));
    species_ += static_cast<std::int32_t>(count);
  }
}

double ExpectedRichness::expected(std::int64_t size) const {
  const std::vector<double> log_miss = log_miss_ratios(totind_, size, values_);
  CompensatedSum richness;
  for (std::size_t k = 0; k < values_.size(); ++k) richness.add(counts_[k] * -std::expm1(log_miss[k]));
  return richness.value();
}

void ExpectedRichness::prepare_pairs() {
  const std::size_t distinct = values_.size();
  if (!pair_index_.empty() || distinct == 0) return;
  for (std::size_t k = 0; k < distinct; ++k) {
    for (std::size_t l = k; l < distinct; ++l) pair_sums_.push_back(values_[k] + values_[l]);
  }
  std::sort(pair_sums_.begin(), pair_sums_.end());
  pair_sums_.erase(std::unique(pair_sums_.begin(), pair_sums_.end()), pair_sums_.end());
  pair_index_.resize(distinct * (distinct + 1) / 2);
  for (std::size_t k = 0; k < distinct; ++k) {
    for (std::size_t l = k; l < distinct; ++l) {
      const auto at = std::lower_bound(pair_sums_.begin(), pair_sums_.end(), values_[k] + values_[l]);
      pair_index_[triangle(k, l, distinct)] = static_cast<std::uint32_t>(at - pair_sums_.begin());
    }
  }
}

RichnessMoments ExpectedRichness::moments(std::int64_t size) {
  if (const auto known = cache_.find(size); known != cache_.end()) return known->second;
  prepare_pairs();
  const RichnessMoments result = compute_moments(size);
  cache_.emplace(size, result);
  return result;
}

void ExpectedRichness::prepare(const std::vector<std::int64_t>& sizes, int threads) {
  prepare_pairs();
  std::vector<std::int64_t> missing;
  for (const std::int64_t size : sizes) {
    if (!cache_.contains(size)) missing.push_back(size);
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  std::vector<RichnessMoments> results(missing.size());
  sampling::parallel_for(missing.size(), threads, [&](std::size_t i) { results[i] = compute_moments(missing[i]); });
  for (std::size_t i = 0; i < missing.size(); ++i) cache_.emplace(missing[i], results[i]);
}

RichnessMoments ExpectedRichness::compute_moments(std::int64_t size) const {
  const std::size_t distinct = values_.size();
  const std::vector<double> log_miss = log_miss_ratios(totind_, size, values_);
  const std::vector<double> log_miss_both = log_miss_ratios(totind_, size, pair_sums_);

  std::vector<double> miss(distinct);
  CompensatedSum richness;
  CompensatedSum variances;    // sum of p (1 - p) over species
  CompensatedSum covariances;  // sum over ordered pairs of distinct species, never positive
  // A bound on the rounding error of the two sums, from the terms' sizes and their logs:
  // the variance of a richness that cannot vary (all species singletons, one individual,
  // all of them) comes out as a difference of equal sums, which is 0 up to this bound.
  double roundoff = 0.0;
  for (std::size_t k = 0; k < distinct; ++k) {
    miss[k] = std::exp(log_miss[k]);
    const double present = -std::expm1(log_miss[k]);
    richness.add(counts_[k] * present);
    variances.add(counts_[k] * miss[k] * present);
    if (miss[k] > 0.0) roundoff += counts_[k] * miss[k] * (present - log_miss[k]);
  }
  for (std::size_t k = 0; k < distinct; ++k) {
    if (miss[k] == 0.0) continue;  // a species that is always present varies with nothing
    for (std::size_t l = k; l < distinct; ++l) {
      if (miss[l] == 0.0) continue;
      const double pairs = l == k ? counts_[k] * (counts_[k] - 1.0) : 2.0 * counts_[k] * counts_[l];
      if (pairs == 0.0) continue;
      const double both = log_miss_both[pair_index_[triangle(k, l, distinct)]];
      const double single = miss[k] * miss[l];
      // P(both absent) - P(k absent) P(l absent) = P(k absent) P(l absent) (ratio - 1).
      double covariance = -single;
      double log_sizes = -log_miss[k] - log_miss[l];
      if (!std::isinf(both)) {
        const double ratio_minus_one = std::expm1(both - log_miss[k] - log_miss[l]);
        covariance = single * ratio_minus_one;
        log_sizes -= (1.0 + ratio_minus_one) * both;
      }
      covariances.add(pairs * covariance);
      roundoff += pairs * (single * log_sizes - covariance);
    }
  }
  // Each term carries a few units of rounding in its last place, its logs a few more.
  roundoff *= 16.0 * std::numeric_limits<double>::epsilon();
  double variance = variances.value() + covariances.value();
  if (variance <= roundoff) variance = 0.0;
  return {richness.value(), std::sqrt(variance)};
}

}  // namespace richnull::summary
