#include "sampling/fast_sampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/limits.h"
#include "data/sample_groups.h"

namespace richnull::sampling {

namespace {

std::size_t index(std::int64_t i) { return static_cast<std::size_t>(i); }

// The cost model, fitted to the benchmarks of bench/batch_bench.cpp: a shuffled
// individual costs a bounded draw, a swap and two stamp checks, more once the pool
// outgrows the caches; a visited sample costs a hypergeometric draw. These numbers choose
// the strategy, and the two strategies draw differently: changing one changes what a
// seed gives on every data set whose choice flips. The choices for the shipped examples
// and for shapes on either side are pinned by the sampling tests.
constexpr double nanos_per_shuffle = 2.5;
constexpr double nanos_per_uncached_shuffle = 4.5;
constexpr std::int64_t cached_individuals = 1 << 18;
constexpr double nanos_per_visit = 50.0;

}  // namespace

double permutation_cost(const DataSet& data) {
  const double per_individual = data.totind > cached_individuals ? nanos_per_uncached_shuffle : nanos_per_shuffle;
  return per_individual * static_cast<double>(data.totind) + 2.0 * static_cast<double>(data.actsites);
}

double sequential_cost(const DataSet& data) {
  // A species of abundance a stops, on average, after about a/(a+1) of the samples: the
  // last of a random picks of sample.
  double visits = 0;
  for (const std::int32_t a : data.abund) {
    if (a > 0) visits += static_cast<double>(data.actsites) * a / (a + 1.0);
  }
  return nanos_per_visit * visits + 2.0 * static_cast<double>(data.actsites);
}

Strategy choose_strategy(const DataSet& data) {
  if (data.actspp > max_indexed_species) return Strategy::sequential;
  return sequential_cost(data) < permutation_cost(data) ? Strategy::sequential : Strategy::permutation;
}

FastSampler::FastSampler(const DataSet& data, Strategy strategy)
    : data_(data), strategy_(strategy), group_of_(sample_groups(data)) {
  if (strategy_ == Strategy::permutation) {
    if (data.actspp > max_indexed_species) throw std::length_error("too many species for the permutation");
    pool_.reserve(index(data.totind));
    shuffle_limit_ = data.totind;
    for (std::int32_t j = data.actsites - 1; j >= 0; --j) {
      if (data.tmpfill[index(j)] > 0) {
        shuffle_limit_ = data.totind - data.tmpfill[index(j)];
        break;
      }
    }
    sample_stamp_.assign(index(data.actspp), 0);
    group_stamp_.assign(index(data.actspp), 0);
    restart();
  } else {
    room_.resize(index(data.actsites));
  }
}

void FastSampler::restart() {
  if (strategy_ != Strategy::permutation) return;
  pool_.clear();
  for (std::int32_t s = 0; s < data_.actspp; ++s) {
    pool_.insert(pool_.end(), index(data_.abund[index(s)]), static_cast<std::uint16_t>(s));
  }
}

std::uint32_t FastSampler::next_stamp() {
  if (++stamp_ == 0) {
    // After 2^32 - 1 stamps: clear once and start again, so that no old stamp matches.
    std::fill(sample_stamp_.begin(), sample_stamp_.end(), 0);
    std::fill(group_stamp_.begin(), group_stamp_.end(), 0);
    stamp_ = 1;
  }
  return stamp_;
}

}  // namespace richnull::sampling
