#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "data/dataset.h"

namespace richnull {

// What a reader takes from a data file and what the placements can use.
struct DataLimits {
  // Most samples; a file that announces more is refused.
  std::int32_t samples;
  // Species pairs read at most; anything after the last is ignored.
  std::int32_t species;
  // Largest number the file may hold: a larger one cannot be read.
  std::int64_t number;
  // Most individuals in all.
  std::int64_t individuals;
};

// The interactive program's limits. Its numbers are 32-bit. Its placement picks
// individuals by scaling draws just below 1 to the pool: it reaches pool index
// totind - 1 only while totind * 0.99999988 does.
inline constexpr DataLimits interactive_limits{700, 6000, std::numeric_limits<std::int32_t>::max(), 8333333};

// richnull-batch's: samples and species are counted in 32 bits, so that a richness fits
// a 32-bit count; sizes, abundances and their sums in 64 bits, with a bit to spare, so
// that sums of rooms and abundances never overflow.
inline constexpr DataLimits batch_limits{std::numeric_limits<std::int32_t>::max(),
                                         std::numeric_limits<std::int32_t>::max(), std::int64_t{1} << 62,
                                         std::int64_t{1} << 62};

// Whether a data set's samples, species and individuals are all within limits.
inline bool within(const DataSet& data, const DataLimits& limits) {
  return data.actsites <= limits.samples && data.actspp <= limits.species && data.totind <= limits.individuals;
}

// Samplers that keep one species index per individual hold it in 16 bits.
inline constexpr std::int32_t max_indexed_species = 65536;

// The longest word the readers take: far beyond any name, short of a file without white
// space (a device, a binary) filling memory.
inline constexpr std::size_t max_word_length = 65536;
// The longest line richnull-batch's readers take, for the same reason: a results row of
// hundreds of thousands of columns still fits.
inline constexpr std::size_t max_line_length = std::size_t{1} << 24;

}  // namespace richnull
