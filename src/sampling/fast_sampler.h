#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "data/dataset.h"
#include "random/richness_row.h"
#include "sampling/digit_runs.h"
#include "sampling/engine.h"
#include "sampling/hypergeometric.h"

namespace richnull::sampling {

// The two exact ways of filling every sample with a uniformly random subset of the
// individuals of its size. Both take the species in their canonical order (see
// canonical_species), so that a seed gives the same placement whatever order the file or
// table lists the species and its cells in.
enum class Strategy {
  // Shuffle the individuals (a partial Fisher–Yates shuffle) and cut the order into the
  // samples: cost and memory grow with the number of individuals.
  permutation,
  // Species by species, split the species' individuals over the samples given the room
  // left in each: one hypergeometric draw per sample, or, for a species with fewer than
  // sixteen individuals per sample, one draw per individual of a sample chosen in
  // proportion to its room. Memory grows with samples plus species alone.
  sequential,
};

// Whether the sequential strategy places a species of this abundance one individual at a
// time: when it has fewer than sixteen individuals per sample of the data set, so that its
// draws per individual cost less than its hypergeometric draws per sample.
bool places_singly(const DataSet& data, std::int64_t abundance);

// The most samples over which the sequential strategy places a species' individuals as
// one subset of the free places, and the most free places it marks (a bit each).
inline constexpr std::size_t subset_samples = 32;
inline constexpr std::int64_t subset_places = std::int64_t{1} << 24;

// Whether it does so on this data set: when the species placed one individual at a time
// hold at most subset_places individuals over at most subset_samples samples.
bool draws_subsets(const DataSet& data);

// The species in the order the samplers take them: by decreasing abundance, ties by name
// (and by file order for equal names).
std::vector<std::int32_t> canonical_species(const DataSet& data);

// The strategy expected to be faster on this data set, estimated from its shape alone,
// so that a seed gives the same results on every machine.
Strategy choose_strategy(const DataSet& data);

// Estimated cost of one iteration, in nanoseconds of a typical machine.
double permutation_cost(const DataSet& data);
double sequential_cost(const DataSet& data);

// Bytes of one sampler's working tables.
std::int64_t sampler_bytes(const DataSet& data, Strategy strategy);

// One placement per call, by the chosen strategy. Working tables are sized once from the
// data set; a sampler serves one thread.
class FastSampler {
 public:
  FastSampler(const DataSet& data, Strategy strategy);

  // Places every individual and tallies the richness of each sample and group into row.
  void place(Engine& engine, RichnessRow& row) {
    place(engine, row, [](std::size_t, std::size_t, std::int64_t) {});
  }
  // The same placement, telling also where the individuals went: cell(species, sample,
  // count) adds count individuals of the species to the sample, for every individual
  // placed (the hypergeometric draws tell each cell once, the permutation and the
  // individual draws one individual at a time). Inline, so that place() above costs
  // nothing for it.
  template <class Cell>
  void place(Engine& engine, RichnessRow& row, Cell&& cell);

  // Puts the individuals back in file order, so that what follows depends on the
  // generator alone and not on earlier placements: called at the start of every chunk.
  void restart();

  Strategy strategy() const { return strategy_; }

 private:
  template <class Species, class Cell>
  void place_by_permutation(std::vector<Species>& pool, Engine& engine, RichnessRow& row, Cell& cell);
  template <class Species, class Cell>
  void place_with_marks(std::vector<Species>& pool, Engine& engine, RichnessRow& row, Cell& cell);
  template <class Species, class Cell>
  void place_with_stamps(std::vector<Species>& pool, Engine& engine, RichnessRow& row, Cell& cell);
  template <class Species, class Cell>
  void tell_cells(const std::vector<Species>& pool, std::int64_t slot, std::int64_t end, std::int32_t j,
                  Cell& cell) const;
  template <class Species, class Tally>
  static Tally shuffle_into(Species* pool, std::int64_t total, OutputReader& words, std::int64_t slot,
                            std::int64_t shuffle_end, std::int64_t end, Tally tally);
  template <class Cell>
  void place_sequentially(Engine& engine, RichnessRow& row, Cell& cell);
  template <class Cell>
  void place_by_samples(Engine& engine, std::int32_t s, std::int64_t& room_left, RichnessRow& row, Cell& cell);
  template <class Cell>
  void place_singly(Engine& engine, std::int32_t s, std::int64_t& room_left, RichnessRow& row, Cell& cell);
  void lay_out_slots(std::int64_t room_left);
  std::size_t take_free_slot(Engine& engine);
  template <class Cell>
  void place_as_subset(Engine& engine, std::int32_t s, std::int64_t& room_left, RichnessRow& row, Cell& cell);
  void sum_room_ends();
  using Lanes = std::array<std::int32_t, subset_samples>;
  Lanes take_subset(Engine& engine, std::int64_t abundance, std::int64_t room_left);
  std::uint32_t next_stamp();
  static std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

  const DataSet& data_;
  Strategy strategy_;
  std::vector<std::int32_t> group_of_;  // group of each sample, -1 for samples in none
  // Permutation: one species index per individual, in shuffled order. It is chosen only
  // for at most max_indexed_species species, so 16 bits hold any index, and 8 bits the
  // index of at most 256 species, the pool then taking half the caches: one of the two
  // is used.
  std::vector<std::uint16_t> pool_;
  std::vector<std::uint8_t> byte_pool_;
  // The pools hold each individual's species by its rank in the canonical order.
  std::vector<std::int32_t> species_of_rank_;
  std::int64_t shuffle_limit_ = 0;  // first slot of the last non-empty sample
  // For the permutation, per species, and for the individual draws, per sample and per
  // group: the stamp of the last sample or group, or of the last species, counted; a
  // fresh stamp replaces clearing.
  std::vector<std::uint32_t> sample_stamp_;
  std::vector<std::uint32_t> group_stamp_;
  std::uint32_t stamp_ = 0;
  // For the permutation of few species instead of the stamps: whether each species is in
  // the sample being filled, and in its group's samples so far.
  std::vector<std::uint8_t> in_sample_;
  std::vector<std::uint8_t> in_group_;
  // Sequential: the room left in each sample; the species split sample by sample, in
  // canonical order, then those placed one individual at a time, in canonical order.
  std::vector<std::int64_t> room_;
  std::vector<std::int32_t> by_samples_;
  std::vector<std::int32_t> singly_;
  // Individual draws: every sample owns a run of slots, as many as its room when they
  // were last laid out, its first ones taken and the rest free (room_). The runs end at
  // slot_end_; guide_ names, for each stretch of 2^guide_shift_ slots, the sample whose
  // run holds the stretch's first slot.
  std::vector<std::int64_t> slot_end_;
  std::vector<std::int32_t> guide_;
  int guide_shift_ = 0;
  std::int64_t slots_ = 0;
  // Individual draws over few samples (see draws_subsets): a species' places are drawn
  // all from the free places as they were when the species began, a bit per free place
  // marking those it took (cleared after it), so that no draw waits for the one before.
  // A place's sample is the count of the samples' room sums at or below it (room_end_,
  // the sums of samples 0 to t, the lanes past the last sample beyond any place): one
  // branchless pass that runs in vector registers. places_ holds one species' places.
  bool draws_subsets_ = false;
  std::vector<std::uint64_t> taken_;
  std::vector<std::uint32_t> places_;
  alignas(64) std::array<std::int32_t, subset_samples> room_end_{};
};

template <class Cell>
inline void FastSampler::place(Engine& engine, RichnessRow& row, Cell&& cell) {
  row.siterich.assign(at(data_.actsites), 0);
  row.grouprich.assign(at(data_.groups), 0);
  if (strategy_ == Strategy::permutation) {
    if (byte_pool_.empty()) {
      place_by_permutation(pool_, engine, row, cell);
    } else {
      place_by_permutation(byte_pool_, engine, row, cell);
    }
  } else {
    place_sequentially(engine, row, cell);
  }
}

// The most groups of four draws whose digits the shuffle asks of the vector unit at once.
inline constexpr std::size_t digit_run_groups = 64;

// Shuffles slots [slot, shuffle_end) of the pool's total and hands the species that lands
// in each slot of [slot, end) to tally, which it returns. The tally is a value and the pool
// a plain pointer, so that the loop holds both, and its place in the outputs, in
// registers, inlined so that the reader's place stays there too. The draws are
// uniform_below_each's, with the group bound of four_below taken once for the run of
// four-range groups.
template <class Species, class Tally>
[[gnu::always_inline]] inline Tally FastSampler::shuffle_into(Species* const pool_start, const std::int64_t total,
                                                              OutputReader& words, const std::int64_t slot,
                                                              const std::int64_t shuffle_end, const std::int64_t end,
                                                              Tally tally) {
  Species* const pool = pool_start + slot;  // from the sample's first slot
  const auto swap_in = [pool, &tally](std::size_t t, std::uint64_t offset) {
    Species* const other = pool + t + offset;
    const Species species = *other;
    *other = pool[t];
    pool[t] = species;
    tally(species);
  };
  if (slot < shuffle_end) {
    const auto count = static_cast<std::size_t>(shuffle_end - slot);
    const auto left = static_cast<std::uint64_t>(total - slot);
    constexpr std::uint64_t four_range_limit = batched::digit_run_range_limit;
    const std::uint64_t top = std::min(left, four_range_limit);
    const std::uint64_t bound = top * (top - 1) * (top - 2) * (top - 3);
    std::size_t t = 0;
    // Ranges beyond 2^16 first, three or two to an output.
    while (t < count && left - t > four_range_limit) {
      const std::size_t group = std::min(batched::per_output(left - t), count - t);
      const batched::Digits d = batched::some_below(words, left - t, group);
      for (std::size_t u = 0; u < group; ++u) swap_in(t + u, d[u]);
      t += group;
    }
    // Then runs of groups of four from the vector unit while their outputs are kept at
    // once, as nearly all are; a group that is not goes by the scalar draws, which judge
    // it exactly. The digits are not cleared: only those just made are read.
    std::array<std::uint16_t, 4 * digit_run_groups> digits;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    while (t + 4 <= count) {
      const std::span<const std::uint64_t> ahead = words.ahead();
      const std::size_t groups = std::min({(count - t) / 4, digit_run_groups, ahead.size()});
      const std::size_t kept = batched::four_range_digits(ahead.data(), groups, left - t, bound, digits.data());
      words.skip(kept);
      for (std::size_t g = 0; g < kept; ++g, t += 4) {
        const std::uint16_t* const group = digits.data() + 4 * g;
        swap_in(t, group[0]);
        swap_in(t + 1, group[1]);
        swap_in(t + 2, group[2]);
        swap_in(t + 3, group[3]);
      }
      if (kept < groups) {
        const batched::Digits d = batched::four_below(words, left - t, bound);
        for (std::size_t u = 0; u < 4; ++u) swap_in(t + u, d[u]);
        t += 4;
      }
    }
    // The last one to three draws of the sample in one output.
    if (t < count) {
      const batched::Digits d = batched::some_below(words, left - t, count - t);
      for (std::size_t u = 0; u < count - t; ++u) swap_in(t + u, d[u]);
    }
  }
  // The individuals still unshuffled when the last non-empty sample is reached are the
  // ones it gets, in whatever order: no draw is needed there.
  for (std::int64_t i = std::max(slot, shuffle_end); i < end; ++i) tally(pool_start[i]);
  return tally;
}

template <class Species, class Cell>
inline void FastSampler::place_by_permutation(std::vector<Species>& pool, Engine& engine, RichnessRow& row,
                                              Cell& cell) {
  if (in_sample_.empty()) {
    place_with_stamps(pool, engine, row, cell);
  } else {
    place_with_marks(pool, engine, row, cell);
  }
}

// Few species: a byte per species marks those in the sample, and the sample's marks are
// folded into its group's when it is counted; the cost per sample is a pass over the
// species, the cost per individual one store.
template <class Species, class Cell>
inline void FastSampler::place_with_marks(std::vector<Species>& pool, Engine& engine, RichnessRow& row, Cell& cell) {
  std::int64_t slot = 0;
  std::int32_t current_group = -1;
  std::uint8_t* const in_sample = in_sample_.data();
  std::uint8_t* const in_group = in_group_.data();
  const auto species = in_sample_.size();
  const auto total = static_cast<std::int64_t>(pool.size());
  // Samples outside every group gather their marks into nothing.
  const auto count_group = [&] {
    std::int32_t rich = 0;
    for (std::size_t s = 0; s < species; ++s) {
      rich += in_group[s];
      in_group[s] = 0;
    }
    if (current_group >= 0) row.grouprich[at(current_group)] += rich;
  };
  OutputReader words(engine);
  for (std::int32_t j = 0; j < data_.actsites; ++j) {
    const std::int64_t end = slot + data_.tmpfill[at(j)];
    shuffle_into(pool.data(), total, words, slot, std::min(end, shuffle_limit_), end,
                 [in_sample](std::size_t s) { in_sample[s] = 1; });
    const std::int32_t g = group_of_[at(j)];
    if (g != current_group) {
      count_group();
      current_group = g;
    }
    std::int32_t rich = 0;
    for (std::size_t s = 0; s < species; ++s) {
      rich += in_sample[s];
      in_group[s] |= in_sample[s];
      in_sample[s] = 0;
    }
    row.siterich[at(j)] = rich;
    tell_cells(pool, slot, end, j, cell);
    slot = end;
  }
  count_group();
}

// Many species: per species, the stamp of the last sample and group that counted it.
template <class Species, class Cell>
inline void FastSampler::place_with_stamps(std::vector<Species>& pool, Engine& engine, RichnessRow& row, Cell& cell) {
  // Counted without branches: whether a species is new to the sample is a coin toss that
  // no branch predictor guesses.
  struct Stamp {
    Stamp(std::uint32_t* samples, std::uint32_t* groups, std::uint32_t sample, std::uint32_t group)
        : sample_stamp(samples), group_stamp(groups), sample_mark(sample), group_mark(group) {}
    std::uint32_t* sample_stamp;
    std::uint32_t* group_stamp;
    std::uint32_t sample_mark;
    std::uint32_t group_mark;
    std::int32_t new_to_sample = 0;
    std::int32_t new_to_group = 0;
    void operator()(std::size_t s) {
      new_to_sample += static_cast<std::int32_t>(sample_stamp[s] != sample_mark);
      sample_stamp[s] = sample_mark;
      new_to_group += static_cast<std::int32_t>(group_stamp[s] != group_mark);
      group_stamp[s] = group_mark;
    }
  };
  std::int64_t slot = 0;
  std::int32_t current_group = -1;
  std::uint32_t group_mark = 0;
  const auto total = static_cast<std::int64_t>(pool.size());
  OutputReader words(engine);
  for (std::int32_t j = 0; j < data_.actsites; ++j) {
    const std::int64_t end = slot + data_.tmpfill[at(j)];
    // Samples outside every group count their group marks on a fresh stamp, into
    // nothing.
    const std::int32_t g = group_of_[at(j)];
    if (g < 0 || g != current_group) {
      current_group = g;
      group_mark = next_stamp();
    }
    const Stamp counted = shuffle_into(pool.data(), total, words, slot, std::min(end, shuffle_limit_), end,
                                       Stamp(sample_stamp_.data(), group_stamp_.data(), next_stamp(), group_mark));
    row.siterich[at(j)] = counted.new_to_sample;
    if (g >= 0) row.grouprich[at(g)] += counted.new_to_group;
    tell_cells(pool, slot, end, j, cell);
    slot = end;
  }
}

// The individuals in slots [slot, end), all of sample j, to cell by their file index.
template <class Species, class Cell>
inline void FastSampler::tell_cells(const std::vector<Species>& pool, std::int64_t slot, std::int64_t end,
                                    std::int32_t j, Cell& cell) const {
  for (std::int64_t i = slot; i < end; ++i) cell(at(species_of_rank_[std::size_t{pool[at(i)]}]), at(j), 1);
}

template <class Cell>
inline void FastSampler::place_sequentially(Engine& engine, RichnessRow& row, Cell& cell) {
  std::int64_t room_left = 0;
  for (std::int32_t j = 0; j < data_.actsites; ++j) {
    room_[at(j)] = data_.tmpfill[at(j)];
    room_left += data_.tmpfill[at(j)];
  }
  for (const std::int32_t s : by_samples_) place_by_samples(engine, s, room_left, row, cell);
  if (singly_.empty()) return;
  if (draws_subsets_) {
    sum_room_ends();
    for (const std::int32_t s : singly_) place_as_subset(engine, s, room_left, row, cell);
    return;
  }
  lay_out_slots(room_left);
  for (const std::int32_t s : singly_) place_singly(engine, s, room_left, row, cell);
}

// The species' individuals take a uniformly random subset of the free places: a place
// drawn among all of them for each, and drawn again while it is taken already, the
// individuals drawn without replacement from the rooms as sample by sample
// (take_subset). The first draws come in one loop of their own, two to an output; a
// draw again (rare on a deep table) follows its taken one. The expected draws per
// individual stay below the harmonic number of the abundance, the worst case being a
// species that fills every free place. Its cells are told once each.
template <class Cell>
inline void FastSampler::place_as_subset(Engine& engine, std::int32_t s, std::int64_t& room_left, RichnessRow& row,
                                         Cell& cell) {
  const std::int64_t abundance = data_.abund[at(s)];
  const Lanes up_to = take_subset(engine, abundance, room_left);
  room_left -= abundance;
  // Counted without a branch on presence: a rare species is in about half the samples,
  // a coin toss for the predictor. Its group's stamp says whether a sample of the group
  // counted it already.
  const std::uint32_t mark = next_stamp();
  std::int32_t before = 0;
  for (std::int32_t j = 0; j < data_.actsites; ++j) {
    const std::int32_t here = up_to[at(j)] - before;
    before = up_to[at(j)];
    const bool present = here > 0;
    room_[at(j)] -= here;
    row.siterich[at(j)] += static_cast<std::int32_t>(present);
    const std::int32_t g = group_of_[at(j)];
    if (g >= 0) {
      std::uint32_t& stamp = group_stamp_[at(g)];
      row.grouprich[at(g)] += static_cast<std::int32_t>(present && stamp != mark);
      stamp = present ? mark : stamp;
    }
    if (present) cell(at(s), at(j), here);
  }
  sum_room_ends();
}

template <class Cell>
inline void FastSampler::place_by_samples(Engine& engine, std::int32_t s, std::int64_t& room_left, RichnessRow& row,
                                          Cell& cell) {
  std::int64_t left = data_.abund[at(s)];
  // The room in the samples not yet visited for this species.
  std::int64_t room_ahead = room_left;
  room_left -= left;
  std::int32_t last_group = -1;
  for (std::int32_t j = 0; j < data_.actsites && left > 0; ++j) {
    const std::int64_t room = room_[at(j)];
    if (room == 0) continue;
    room_ahead -= room;
    // The species' remaining individuals among the room here and ahead: how many land
    // here is hypergeometric. With no room ahead, all of them do.
    const std::int64_t here = room_ahead == 0 ? left : hypergeometric(engine, room, room_ahead, left);
    if (here == 0) continue;
    room_[at(j)] = room - here;
    left -= here;
    ++row.siterich[at(j)];
    const std::int32_t g = group_of_[at(j)];
    if (g >= 0 && g != last_group) {
      last_group = g;
      ++row.grouprich[at(g)];
    }
    cell(at(s), at(j), here);
  }
}

// Each individual goes to a free slot drawn uniformly among all of them, so to a sample
// with probability proportional to its room: the same split as the hypergeometric draws
// sample by sample, the individuals drawn without replacement from the rooms.
template <class Cell>
inline void FastSampler::place_singly(Engine& engine, std::int32_t s, std::int64_t& room_left, RichnessRow& row,
                                      Cell& cell) {
  const std::uint32_t mark = next_stamp();
  for (std::int64_t i = data_.abund[at(s)]; i > 0; --i) {
    const std::size_t j = take_free_slot(engine);
    // Once half the slots are taken, lay them out afresh, so that a draw finds a free
    // slot at least every other time.
    if (--room_left > 0 && 2 * room_left < slots_) lay_out_slots(room_left);
    row.siterich[j] += static_cast<std::int32_t>(sample_stamp_[j] != mark);
    sample_stamp_[j] = mark;
    const std::int32_t g = group_of_[j];
    if (g >= 0) {
      row.grouprich[at(g)] += static_cast<std::int32_t>(group_stamp_[at(g)] != mark);
      group_stamp_[at(g)] = mark;
    }
    cell(at(s), j, 1);
  }
}

// A slot drawn uniformly among all of them until a free one comes up: then uniform among
// the free slots. Its sample's run is found from the guide, seldom more than a step on;
// the slot is free when it lies past the run's taken ones. Takes it and returns the
// sample.
inline std::size_t FastSampler::take_free_slot(Engine& engine) {
  constexpr std::int64_t half_output_slots = std::int64_t{1} << 32;
  const auto slots = static_cast<std::uint64_t>(slots_);
  const std::int64_t* const ends = slot_end_.data();
  for (;;) {
    const auto slot = static_cast<std::int64_t>(slots_ <= half_output_slots ? uniform_below(engine, slots)
                                                                            : uniform_below_64(engine, slots));
    auto j = static_cast<std::size_t>(guide_[at(slot >> guide_shift_)]);
    while (ends[j] <= slot) ++j;
    const std::int64_t past_taken = ends[j] - room_[j];
    if (slot >= past_taken) {
      --room_[j];
      return j;
    }
  }
}

}  // namespace richnull::sampling
