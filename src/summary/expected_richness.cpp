#include "summary/expected_richness.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "sampling/worker_pool.h"
#include "summary/compensated_sum.h"
#include "summary/miss_ratio.h"

namespace richnull::summary {

namespace {

// Sizes share one visit of the pairs in passes that keep their chances of absence (16
// bytes per distinct abundance and size), on all threads together, within this many bytes;
// but at least this many sizes a pass, since ordering the pairs costs about as much as a
// size's sums over them (twice as fast on 2000 sizes of 7608 distinct abundances).
constexpr std::size_t pass_bytes = std::size_t{256} << 10;
constexpr std::size_t fewest_sizes_per_pass = 8;

// The pairs k <= l of the distinct abundances in ascending order of their sum, ties in
// order of k, a block at a time: each block holds the pairs of a short range of sums, read
// row by row (row k: the sums values[k] + values[l], l >= k, ascend) and counting-sorted
// by sum. Memory for the distinct abundances and a block, not for all pairs.
class PairsBySum {
 public:
  struct Pair {
    std::uint32_t k;
    std::uint32_t l;
  };

  explicit PairsBySum(const std::vector<std::int64_t>& values) : values_(values), next_(values.size()) {
    for (std::uint32_t k = 0; k < next_.size(); ++k) next_[k] = k;
  }

  // The next block, in order; empty once every pair has been given.
  const std::vector<Pair>& next_block() {
    block_.clear();
    const std::size_t distinct = values_.size();
    while (done_ < distinct && next_[done_] == distinct) ++done_;
    if (done_ == distinct) return block_;
    const std::int64_t low = smallest_next_sum();
    // A range of sums that holds at most twice the pairs wanted, or a single sum.
    std::int64_t step = step_;
    std::size_t count = count_by_sum(low, step);
    while (count > 2 * block_pairs && step > 1) count = count_by_sum(low, step = (step + 1) / 2);
    // Where each sum's pairs start; within a sum the rows come in order.
    std::size_t start = 0;
    for (std::uint32_t& at : starts_) start += std::exchange(at, static_cast<std::uint32_t>(start));
    block_.resize(count);
    for (std::size_t k = done_; k < distinct && 2 * values_[k] < low + step; ++k) {
      std::uint32_t l = next_[k];
      for (; l < distinct && values_[k] + values_[l] < low + step; ++l) {
        block_[starts_[static_cast<std::size_t>(values_[k] + values_[l] - low)]++] = {static_cast<std::uint32_t>(k), l};
      }
      next_[k] = l;
    }
    step_ = count < block_pairs / 2 ? std::min(2 * step, max_step) : step;
    return block_;
  }

 private:
  static constexpr std::size_t block_pairs = 8192;
  static constexpr std::int64_t max_step = 2 * block_pairs;  // sums per block, one counter each

  // Rows before done_ have given all their pairs; a row whose first sum is beyond a bound,
  // and every row after it, has none below it.
  std::int64_t smallest_next_sum() const {
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (std::size_t k = done_; k < values_.size() && 2 * values_[k] < smallest; ++k) {
      if (next_[k] < values_.size()) smallest = std::min(smallest, values_[k] + values_[next_[k]]);
    }
    return smallest;
  }

  // Counts the rows' next pairs of each sum from low to low + step - 1 into starts_.
  std::size_t count_by_sum(std::int64_t low, std::int64_t step) {
    starts_.assign(static_cast<std::size_t>(step), 0);
    std::size_t count = 0;
    for (std::size_t k = done_; k < values_.size() && 2 * values_[k] < low + step; ++k) {
      for (std::size_t l = next_[k]; l < values_.size() && values_[k] + values_[l] < low + step; ++l) {
        ++starts_[static_cast<std::size_t>(values_[k] + values_[l] - low)];
        ++count;
      }
    }
    return count;
  }

  const std::vector<std::int64_t>& values_;
  std::vector<std::uint32_t> next_;  // each row's next l
  std::size_t done_ = 0;
  std::int64_t step_ = 1;  // the range of sums of the next block, adapted to hold about block_pairs
  std::vector<std::uint32_t> starts_;
  std::vector<Pair> block_;
};

// A species' chance to be absent from a subset of one size, and its log.
struct Absence {
  double log;
  double chance;
};

// The sums of one size's moments.
class MomentSums {
 public:
  void add_species(double count, double log_miss, double miss) {
    const double present = -std::expm1(log_miss);
    richness_.add(count * present);
    variances_.add(count * miss * present);
    if (miss > 0.0) roundoff_ += count * miss * (present - log_miss);
  }

  // pairs ordered pairs of distinct species absent with these chances, both with the log
  // chance log_both.
  void add_pairs(double pairs, const Absence& first, const Absence& second, double log_both) {
    // A species that is always present varies with nothing.
    if (first.chance == 0.0 || second.chance == 0.0) return;
    const double single = first.chance * second.chance;
    // P(both absent) - P(k absent) P(l absent) = P(k absent) P(l absent) (ratio - 1).
    double covariance = -single;
    double log_sizes = -first.log - second.log;
    if (!std::isinf(log_both)) {
      const double ratio_minus_one = std::expm1(log_both - first.log - second.log);
      covariance = single * ratio_minus_one;
      log_sizes -= (1.0 + ratio_minus_one) * log_both;
    }
    covariances_.add(pairs * covariance);
    roundoff_ += pairs * (single * log_sizes - covariance);
  }

  RichnessMoments moments() const {
    // Each term carries a few units of rounding in its last place, its logs a few more.
    const double roundoff = roundoff_ * 16.0 * std::numeric_limits<double>::epsilon();
    double variance = variances_.value() + covariances_.value();
    if (variance <= roundoff) variance = 0.0;
    return {richness_.value(), std::sqrt(variance)};
  }

 private:
  CompensatedSum richness_;
  CompensatedSum variances_;    // sum of p (1 - p) over species
  CompensatedSum covariances_;  // sum over ordered pairs of distinct species, never positive
  // A bound on the rounding error of the two sums, from the terms' sizes and their logs:
  // the variance of a richness that cannot vary (all species singletons, one individual,
  // all of them) comes out as a difference of equal sums, which is 0 up to this bound.
  double roundoff_ = 0.0;
};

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

RichnessMoments ExpectedRichness::moments(std::int64_t size) {
  if (const auto known = cache_.find(size); known != cache_.end()) return known->second;
  const RichnessMoments result = compute_moments({size}).front();
  cache_.emplace(size, result);
  return result;
}

void ExpectedRichness::prepare(const std::vector<std::int64_t>& sizes, int threads) {
  std::vector<std::int64_t> missing;
  for (const std::int64_t size : sizes) {
    if (!cache_.contains(size)) missing.push_back(size);
  }
  std::sort(missing.begin(), missing.end());
  missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
  if (missing.empty()) return;
  // As few passes as fit their memory, but one for each thread; sizes dealt out in turn,
  // since the cost of a size grows with it.
  const auto workers = static_cast<std::size_t>(std::max(1, threads));
  const std::size_t per_pass = std::max<std::size_t>(
      fewest_sizes_per_pass, pass_bytes / (workers * sizeof(Absence) * std::max<std::size_t>(1, values_.size())));
  const std::size_t passes = std::max((missing.size() + per_pass - 1) / per_pass, std::min(missing.size(), workers));
  std::vector<std::vector<std::int64_t>> pass_sizes(passes);
  for (std::size_t i = 0; i < missing.size(); ++i) pass_sizes[i % passes].push_back(missing[i]);
  std::vector<std::vector<RichnessMoments>> results(passes);
  sampling::parallel_for(passes, threads, [&](std::size_t pass) { results[pass] = compute_moments(pass_sizes[pass]); });
  for (std::size_t pass = 0; pass < passes; ++pass) {
    for (std::size_t s = 0; s < pass_sizes[pass].size(); ++s) cache_.emplace(pass_sizes[pass][s], results[pass][s]);
  }
}

std::vector<RichnessMoments> ExpectedRichness::compute_moments(const std::vector<std::int64_t>& sizes) const {
  const std::size_t distinct = values_.size();
  const std::size_t group = sizes.size();
  std::vector<Absence> absent(distinct * group);  // of species k at sizes[s]: at k * group + s
  std::vector<MomentSums> sums(group);
  std::vector<MissRatioWalk> walks;
  walks.reserve(group);
  for (std::size_t s = 0; s < group; ++s) {
    const std::vector<double> log_miss = log_miss_ratios(totind_, sizes[s], values_);
    walks.emplace_back(totind_, sizes[s]);
    for (std::size_t k = 0; k < distinct; ++k) {
      absent[k * group + s] = {log_miss[k], std::exp(log_miss[k])};
      sums[s].add_species(counts_[k], log_miss[k], absent[k * group + s].chance);
    }
  }

  std::vector<double> log_miss_both(group);
  std::int64_t walked_to = -1;
  PairsBySum pairs(values_);
  for (const std::vector<PairsBySum::Pair>* block = &pairs.next_block(); !block->empty(); block = &pairs.next_block()) {
    for (const auto [k, l] : *block) {
      const std::int64_t sum = values_[k] + values_[l];
      // Every sum is walked through, skipped pairs' too, so that each log comes from the
      // same points before it whatever the sizes.
      if (sum != walked_to) {
        for (std::size_t s = 0; s < group; ++s) log_miss_both[s] = walks[s].at(sum);
        walked_to = sum;
      }
      const double pair_count = l == k ? counts_[k] * (counts_[k] - 1.0) : 2.0 * counts_[k] * counts_[l];
      if (pair_count == 0.0) continue;
      for (std::size_t s = 0; s < group; ++s) {
        sums[s].add_pairs(pair_count, absent[k * group + s], absent[l * group + s], log_miss_both[s]);
      }
    }
  }

  std::vector<RichnessMoments> results;
  results.reserve(group);
  for (const MomentSums& sum : sums) results.push_back(sum.moments());
  return results;
}

}  // namespace richnull::summary
