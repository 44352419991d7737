#pragma once

#include <cstdint>
#include <vector>

#include "data/dataset.h"
#include "random/ran2.h"
#include "random/richness_row.h"

namespace richnull {

// Random placement of every individual of a data set over its samples, by rejection:
// each attempt draws an individual and then a sample, and keeps the pair only when the
// sample has room and the individual is still unplaced. Both draws are made on every
// attempt, so the generator advances exactly as in the plain formulation and the same
// stream always gives the same placement.
//
// The working tables are sized once from the data set and reused by every iteration.
// Presence of a species in a sample or group is one bit, set as individuals are placed,
// so the richness counts are kept on the fly and no iteration scans or clears the
// species-by-sample matrix: only the words that were written are cleared again.
class Placement {
 public:
  explicit Placement(const DataSet& data);

  // One iteration: places all individuals drawing from ran2 on the state word *idum, and
  // tallies the species present in each sample and each group into row.
  void place(Ran2& ran2, std::int32_t* idum, RichnessRow& row);

 private:
  // A bit matrix of rows x columns whose set words are remembered, so that clearing it
  // costs what setting it did.
  class PresenceBits {
   public:
    void resize(std::size_t rows, std::size_t columns);
    // Sets the bit; 1 when it was clear, else 0. Whether a species is new to a sample is
    // a coin toss to the branch predictor, so nothing here branches on it.
    std::int32_t set(std::size_t row, std::size_t column) {
      const std::size_t bit = row * columns_ + column;
      const std::size_t index = bit >> 6;
      const std::uint64_t old = words_[index];
      words_[index] = old | std::uint64_t{1} << (bit & 63);
      touched_[touched_count_] = static_cast<std::uint32_t>(index);
      touched_count_ += old == 0;
      return static_cast<std::int32_t>(~old >> (bit & 63) & 1);
    }
    void clear();

   private:
    std::size_t columns_ = 0;
    std::vector<std::uint64_t> words_;
    std::vector<std::uint32_t> touched_;  // the words set since the last clear, one slot per word
    std::size_t touched_count_ = 0;
  };

  void draw_all(Ran2& ran2, std::int32_t* idum, RichnessRow& row);
  void record(std::size_t individual, std::size_t sample, RichnessRow& row);

  const DataSet& data_;
  std::vector<std::uint16_t> species_of_;  // species of each individual of the pool
  std::vector<std::size_t> group_of_;      // group of each sample; one past the last for none
  std::vector<std::int32_t> room_;         // places left in each sample
  std::vector<std::uint64_t> open_;        // all ones while a sample has room, else 0
  std::vector<std::uint64_t> unplaced_;    // one bit per individual of the pool, 1 until placed
  PresenceBits in_sample_;                 // species x sample
  PresenceBits in_group_;                  // species x (groups + 1)
  std::vector<std::int32_t> group_rich_;   // species in each group, and in no group
};

}  // namespace richnull
