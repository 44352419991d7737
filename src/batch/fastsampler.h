#pragma once

#include <cstdint>
#include <vector>

#include "batch/generator.h"
#include "dialogue/dataset.h"
#include "random/richnessrow.h"

namespace richnull::batch {

// The two exact ways of filling every sample with a uniformly random subset of the
// individuals of its size.
enum class Strategy {
  // Shuffle the individuals (a partial Fisher–Yates shuffle) and cut the order into the
  // samples: cost grows with the number of individuals.
  permutation,
  // Species by species, split the species' individuals over the samples with one
  // hypergeometric draw per sample, given the room left in it: cost grows with species
  // times samples, and a species stops once its individuals are all placed.
  sequential,
};

// The permutation keeps species indices in 16 bits: far more than the reader's 6000.
inline constexpr std::int32_t maxpermutationspecies = 65536;

// The strategy expected to be faster on this data set, estimated from its shape alone,
// so that a seed gives the same results on every machine.
Strategy choosestrategy(const DataSet& data);

// Estimated cost of one iteration, in nanoseconds of a typical machine.
double permutationcost(const DataSet& data);
double sequentialcost(const DataSet& data);

// One placement per call, by the chosen strategy. Working tables are sized once from the
// data set; a sampler serves one thread.
class FastSampler {
 public:
  FastSampler(const DataSet& data, Strategy strategy);

  // Places every individual and tallies the richness of each sample and group into row.
  // When table is given, it also receives the number of individuals of each species in
  // each sample, species by species (actspp rows of actsites counts).
  void place(Engine& engine, RichnessRow& row, std::vector<std::int32_t>* table = nullptr);

  // Puts the individuals back in file order, so that what follows depends on the
  // generator alone and not on earlier placements: called at the start of every chunk.
  void restart();

  Strategy strategy() const { return strategy_; }

 private:
  void placebypermutation(Engine& engine, RichnessRow& row, std::vector<std::int32_t>* table);
  void placesequentially(Engine& engine, RichnessRow& row, std::vector<std::int32_t>* table);
  std::uint32_t nextstamp();

  const DataSet& data_;
  Strategy strategy_;
  std::vector<std::int32_t> groupof_;  // group of each sample, -1 for samples in none
  // Permutation: one species index per individual, in shuffled order. The reader allows
  // at most 6000 species, so 16 bits hold any index and the pool stays in the caches.
  std::vector<std::uint16_t> pool_;
  std::int64_t shufflelimit_ = 0;  // first slot of the last non-empty sample
  // Permutation: for each species, the stamp of the last sample and the last group in
  // which it was counted; a fresh stamp per sample and per group replaces clearing.
  std::vector<std::uint32_t> samplestamp_;
  std::vector<std::uint32_t> groupstamp_;
  std::uint32_t stamp_ = 0;
  // Sequential: the room left in each sample.
  std::vector<std::int64_t> room_;
};

}  // namespace richnull::batch
