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

ExpectedRichness::ExpectedRichness(const std::vector<std::int32_t>& abund) {
  // The number of species with each abundance.
  std::map<std::int64_t, std::int64_t> speciesperabund;
  for (const std::int32_t a : abund) {
    totind_ += a;
    if (a > 0) ++speciesperabund[a];  // a species without individuals is never present
  }
  for (const auto& [value, count] : speciesperabund) {
    values_.push_back(value);
    counts_.push_back(static_cast<double>(count));
    species_ += static_cast<std::int32_t>(count);
  }
}

double ExpectedRichness::expected(std::int64_t size) const {
  const std::vector<double> logmiss = logmissratios(totind_, size, values_);
  CompensatedSum richness;
  for (std::size_t k = 0; k < values_.size(); ++k) richness.add(counts_[k] * -std::expm1(logmiss[k]));
  return richness.value();
}

void ExpectedRichness::preparepairs() {
  const std::size_t distinct = values_.size();
  if (!pairindex_.empty() || distinct == 0) return;
  for (std::size_t k = 0; k < distinct; ++k) {
    for (std::size_t l = k; l < distinct; ++l) pairsums_.push_back(values_[k] + values_[l]);
  }
  std::sort(pairsums_.begin(), pairsums_.end());
  pairsums_.erase(std::unique(pairsums_.begin(), pairsums_.end()), pairsums_.end());
  pairindex_.resize(distinct * (distinct + 1) / 2);
  for (std::size_t k = 0; k < distinct; ++k) {
    for (std::size_t l = k; l < distinct; ++l) {
      const auto at = std::lower_bound(pairsums_.begin(), pairsums_.end(), values_[k] + values_[l]);
      pairindex_[triangle(k, l, distinct)] = static_cast<std::uint32_t>(at - pairsums_.begin());
    }
  }
}

RichnessMoments ExpectedRichness::moments(std::int64_t size) {
  if (const auto known = cache_.find(size); known != cache_.end()) return known->second;
  preparepairs();
  const RichnessMoments result = computemoments(size);
  cache_.emplace(size, result);
  return result;
}

void ExpectedRichness::prepare(const std::vector<std::int64_t>& sizes, int threads) {
  preparepairs();
  std::vector<std::int64_t> missing;
  for (const std::int64_t size : sizes) {
    if (!cache_.contains(size)) missing.push_back(size);
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  std::vector<RichnessMoments> results(missing.size());
  sampling::parallel_for(missing.size(), threads, [&](std::size_t i) { results[i] = computemoments(missing[i]); });
  for (std::size_t i = 0; i < missing.size(); ++i) cache_.emplace(missing[i], results[i]);
}

RichnessMoments ExpectedRichness::computemoments(std::int64_t size) const {
  const std::size_t distinct = values_.size();
  const std::vector<double> logmiss = logmissratios(totind_, size, values_);
  const std::vector<double> logmissboth = logmissratios(totind_, size, pairsums_);

  std::vector<double> miss(distinct);
  CompensatedSum richness;
  CompensatedSum variances;    // sum of p (1 - p) over species
  CompensatedSum covariances;  // sum over ordered pairs of distinct species, never positive
  // A bound on the rounding error of the two sums, from the terms' sizes and their logs:
  // the variance of a richness that cannot vary (all species singletons, one individual,
  // all of them) comes out as a difference of equal sums, which is 0 up to this bound.
  double roundoff = 0.0;
  for (std::size_t k = 0; k < distinct; ++k) {
    miss[k] = std::exp(logmiss[k]);
    const double present = -std::expm1(logmiss[k]);
    richness.add(counts_[k] * present);
    variances.add(counts_[k] * miss[k] * present);
    if (miss[k] > 0.0) roundoff += counts_[k] * miss[k] * (present - logmiss[k]);
  }
  for (std::size_t k = 0; k < distinct; ++k) {
    if (miss[k] == 0.0) continue;  // a species that is always present varies with nothing
    for (std::size_t l = k; l < distinct; ++l) {
      if (miss[l] == 0.0) continue;
      const double pairs = l == k ? counts_[k] * (counts_[k] - 1.0) : 2.0 * counts_[k] * counts_[l];
      if (pairs == 0.0) continue;
      const double both = logmissboth[pairindex_[triangle(k, l, distinct)]];
      const double single = miss[k] * miss[l];
      // P(both absent) - P(k absent) P(l absent) = P(k absent) P(l absent) (ratio - 1).
      double covariance = -single;
      double logsizes = -logmiss[k] - logmiss[l];
      if (!std::isinf(both)) {
        const double ratiominusone = std::expm1(both - logmiss[k] - logmiss[l]);
        covariance = single * ratiominusone;
        logsizes -= (1.0 + ratiominusone) * both;
      }
      covariances.add(pairs * covariance);
      roundoff += pairs * (single * logsizes - covariance);
    }
  }
  // Each term carries a few units of rounding in its last place, its logs a few more.
  roundoff *= 16.0 * std::numeric_limits<double>::epsilon();
  double variance = variances.value() + covariances.value();
  if (variance <= roundoff) variance = 0.0;
  return {richness.value(), std::sqrt(variance)};
}

}  // namespace richnull::summary
