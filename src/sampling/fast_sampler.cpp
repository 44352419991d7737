#include "sampling/fast_sampler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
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
// Fitted to bench/scale.sh: a shuffle in a pool beyond the last-level cache waits for
// memory, and a species placed one individual at a time costs a draw or two and a look
// at the guide per individual, plus its slots laid out a few times per iteration.
constexpr std::int64_t last_level_cached_individuals = 1 << 23;
constexpr double nanos_per_memory_bound_shuffle = 15.0;
constexpr double nanos_per_single = 8.0;
constexpr double nanos_per_layout_sample = 3.0;
// A species visits nearly every sample once it has a few individuals per sample, at a
// hypergeometric draw per visit, while placing it singly costs a draw per individual:
// about sixteen individuals cost one visit, with the subsets of free places over few
// samples (bench/deep_bench on deep tables: 12, 16 and 20 within a few percent).
constexpr std::int64_t singles_per_visit = 16;

// The permutation's pool counted at most this many individuals, so that its bytes fit 64
// bits: far beyond any memory all the same.
constexpr std::int64_t most_pooled = std::int64_t{1} << 60;

// The most species whose indices the permutation's pool holds in a byte.
constexpr std::int32_t byte_species = 256;

// Whether the permutation counts with a byte per species rather than stamps: when a
// pass over the species per sample costs less than the stamps' loads per individual.
bool marks_species(const DataSet& data) { return std::int64_t{data.actspp} * data.actsites <= 4 * data.totind; }

}  // namespace

bool places_singly(const DataSet& data, std::int64_t abundance) {
  return abundance < singles_per_visit * data.actsites;
}

namespace {

std::int64_t single_individuals(const DataSet& data) {
  std::int64_t individuals = 0;
  for (const std::int64_t a : data.abund) {
    if (a > 0 && places_singly(data, a)) individuals += a;
  }
  return individuals;
}

}  // namespace

bool draws_subsets(const DataSet& data) {
  return static_cast<std::size_t>(data.actsites) <= subset_samples && single_individuals(data) <= subset_places;
}

std::vector<std::int32_t> canonical_species(const DataSet& data) {
  std::vector<std::int32_t> order(index(data.actspp));
  for (std::int32_t s = 0; s < data.actspp; ++s) order[index(s)] = s;
  // A data set made without names (by a binding) keeps ties in file order.
  const bool named = data.name.size() == data.abund.size();
  std::stable_sort(order.begin(), order.end(), [&data, named](std::int32_t a, std::int32_t b) {
    const std::int64_t abundance_a = data.abund[index(a)];
    const std::int64_t abundance_b = data.abund[index(b)];
    if (abundance_a != abundance_b) return abundance_a > abundance_b;
    return named && data.name[index(a)].sppname < data.name[index(b)].sppname;
  });
  return order;
}

double permutation_cost(const DataSet& data) {
  double per_individual = data.totind > cached_individuals ? nanos_per_uncached_shuffle : nanos_per_shuffle;
  if (data.totind > last_level_cached_individuals) per_individual = nanos_per_memory_bound_shuffle;
  return per_individual * static_cast<double>(data.totind) + 2.0 * static_cast<double>(data.actsites);
}

double sequential_cost(const DataSet& data) {
  // A species of abundance a stops, on average, after about a/(a+1) of the samples: the
  // last of a random picks of sample.
  double visits = 0;
  double singles = 0;
  for (const std::int64_t a : data.abund) {
    if (a == 0) continue;
    if (places_singly(data, a)) {
      singles += static_cast<double>(a);
    } else {
      visits += static_cast<double>(data.actsites) * static_cast<double>(a) / (static_cast<double>(a) + 1.0);
    }
  }
  const double layouts = singles > 0 ? nanos_per_layout_sample * static_cast<double>(data.actsites) : 0.0;
  return nanos_per_visit * visits + nanos_per_single * singles + layouts + 2.0 * static_cast<double>(data.actsites);
}

Strategy choose_strategy(const DataSet& data) {
  if (data.actspp > max_indexed_species) return Strategy::sequential;
  return sequential_cost(data) < permutation_cost(data) ? Strategy::sequential : Strategy::permutation;
}

std::int64_t sampler_bytes(const DataSet& data, Strategy strategy) {
  const std::int64_t samples = data.actsites;
  const std::int64_t group_of = 4 * samples;
  if (strategy == Strategy::permutation) {
    // The stamps, or the marks and the species of each rank.
    const std::int64_t stamps = 8 * static_cast<std::int64_t>(data.actspp);
    return 2 * std::min(data.totind, most_pooled) + stamps + group_of;
  }
  std::int64_t bytes = 8 * samples + group_of + 4 * std::int64_t{data.actspp};
  const std::int64_t singles = single_individuals(data);
  if (singles > 0 && draws_subsets(data)) {
    // The marks of the free places, the places of one species, the groups' stamps.
    std::int64_t most_singly = 0;
    for (const std::int64_t a : data.abund) {
      if (places_singly(data, a)) most_singly = std::max(most_singly, a);
    }
    bytes += 8 * ((singles + 63) / 64) + 4 * most_singly + 4 * std::int64_t{data.groups};
  } else if (singles > 0) {
    // The runs' ends, the guide, and the stamps of samples and groups.
    bytes += 8 * samples + 8 * static_cast<std::int64_t>(std::bit_ceil(index(std::max(samples, std::int64_t{1})))) +
             4 * samples + 4 * std::int64_t{data.groups};
  }
  return bytes;
}

FastSampler::FastSampler(const DataSet& data, Strategy strategy)
    : data_(data), strategy_(strategy), group_of_(sample_groups(data)) {
  if (strategy_ == Strategy::permutation) {
    if (data.actspp > max_indexed_species) throw std::length_error("too many species for the permutation");
    if (data.actspp <= byte_species) {
      byte_pool_.reserve(index(data.totind));
    } else {
      pool_.reserve(index(data.totind));
    }
    shuffle_limit_ = data.totind;
    for (std::int32_t j = data.actsites - 1; j >= 0; --j) {
      if (data.tmpfill[index(j)] > 0) {
        shuffle_limit_ = data.totind - data.tmpfill[index(j)];
        break;
      }
    }
    if (marks_species(data)) {
      in_sample_.assign(index(data.actspp), 0);
      in_group_.assign(index(data.actspp), 0);
    } else {
      sample_stamp_.assign(index(data.actspp), 0);
      group_stamp_.assign(index(data.actspp), 0);
    }
    species_of_rank_ = canonical_species(data);
    restart();
    return;
  }
  room_.resize(index(data.actsites));
  for (const std::int32_t s : canonical_species(data)) {
    const std::int64_t a = data.abund[index(s)];
    if (a == 0) continue;
    (places_singly(data, a) ? singly_ : by_samples_).push_back(s);
  }
  if (!singly_.empty() && draws_subsets(data)) {
    draws_subsets_ = true;
    std::int64_t most_singly = 0;
    for (const std::int32_t s : singly_) most_singly = std::max(most_singly, data.abund[index(s)]);
    taken_.assign(index((single_individuals(data) + 63) / 64), 0);
    places_.resize(index(most_singly));
    group_stamp_.assign(index(data.groups), 0);
  } else if (!singly_.empty()) {
    slot_end_.resize(index(data.actsites));
    // Two stretches per sample: the scan from a stretch's sample seldom takes a step.
    guide_.resize(2 * std::bit_ceil(index(data.actsites)));
    sample_stamp_.assign(index(data.actsites), 0);
    group_stamp_.assign(index(data.groups), 0);
  }
}

void FastSampler::restart() {
  if (strategy_ != Strategy::permutation) return;
  pool_.clear();
  byte_pool_.clear();
  for (std::size_t rank = 0; rank < species_of_rank_.size(); ++rank) {
    const std::size_t count = index(data_.abund[index(species_of_rank_[rank])]);
    if (data_.actspp <= byte_species) {
      byte_pool_.insert(byte_pool_.end(), count, static_cast<std::uint8_t>(rank));
    } else {
      pool_.insert(pool_.end(), count, static_cast<std::uint16_t>(rank));
    }
  }
}

void FastSampler::lay_out_slots(std::int64_t room_left) {
  slots_ = room_left;
  std::int64_t end = 0;
  for (std::size_t j = 0; j < room_.size(); ++j) {
    end += room_[j];
    slot_end_[j] = end;
  }
  // The fewest stretches of a power of two of slots that guide_ holds.
  guide_shift_ = 0;
  while (((slots_ - 1) >> guide_shift_) >= static_cast<std::int64_t>(guide_.size())) ++guide_shift_;
  std::int32_t j = 0;
  for (std::size_t stretch = 0; stretch < guide_.size(); ++stretch) {
    const std::int64_t first = static_cast<std::int64_t>(stretch) << guide_shift_;
    while (j + 1 < static_cast<std::int32_t>(room_.size()) && slot_end_[index(j)] <= first) ++j;
    guide_[stretch] = j;
  }
}

// Built for AVX2 as well where the machine has it, for the lanes' pass: the counts are
// integers, the same on any machine.
[[gnu::target_clones("avx2", "default")]] FastSampler::Lanes FastSampler::take_subset(Engine& engine,
                                                                                      std::int64_t abundance,
                                                                                      std::int64_t room_left) {
  const auto free = static_cast<std::uint64_t>(room_left);
  std::uint32_t* const places = places_.data();
  // Two places from each output: one draw below free^2 by the multiply-and-shift map,
  // read as two digits below free, as uniform_below_each does; free^2 fits 64 bits, as
  // subset_places bounds the places.
  using Wide = pcg64::state_type;  // 128 bits
  const std::uint64_t pair = free * free;
  const std::uint64_t pair_threshold = (0 - pair) % pair;  // 2^64 mod free^2
  std::int64_t i = 0;
  for (; i + 2 <= abundance; i += 2) {
    Wide first = 0;
    Wide second = 0;
    do {
      first = Wide{engine()} * free;
      second = Wide{static_cast<std::uint64_t>(first)} * free;
    } while (static_cast<std::uint64_t>(second) < pair && static_cast<std::uint64_t>(second) < pair_threshold);
    places[i] = static_cast<std::uint32_t>(first >> 64);
    places[i + 1] = static_cast<std::uint32_t>(second >> 64);
  }
  if (i < abundance) places[i] = uniform_below(engine, free);
  std::uint64_t* const taken = taken_.data();
  const std::int32_t* const ends = room_end_.data();
  // Per sample, the individuals whose place lies before its room's end: the counts
  // summed from sample 0, gathered lane by lane without a store per individual.
  Lanes up_to{};
  for (i = 0; i < abundance; ++i) {
    std::uint32_t drawn = places[i];
    while ((taken[drawn / 64] & (std::uint64_t{1} << (drawn % 64))) != 0) drawn = uniform_below(engine, free);
    taken[drawn / 64] |= std::uint64_t{1} << (drawn % 64);
    places[i] = drawn;
    const auto at_drawn = static_cast<std::int32_t>(drawn);
    for (std::size_t t = 0; t < subset_samples; ++t) up_to[t] += static_cast<std::int32_t>(ends[t] > at_drawn);
  }
  for (i = 0; i < abundance; ++i) taken[places[i] / 64] = 0;
  return up_to;
}

void FastSampler::sum_room_ends() {
  std::int64_t end = 0;
  for (std::size_t j = 0; j < room_.size(); ++j) {
    end += room_[j];
    room_end_[j] = static_cast<std::int32_t>(end);
  }
  std::fill(room_end_.begin() + static_cast<std::ptrdiff_t>(room_.size()), room_end_.end(),
            std::numeric_limits<std::int32_t>::max());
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
