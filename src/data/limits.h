#pragma once

#include <cstddef>
#include <cstdint>

namespace richnull {

// Most samples the data file reader accepts; the tables are sized from the file, so the
// number only guards against absurd files.
inline constexpr std::int32_t max_samples = 700;
// Species pairs the reader takes at most; anything after the last is ignored.
inline constexpr std::int32_t max_species = 6000;
// The placement picks individuals by scaling draws just below 1 to the pool: it reaches
// pool index totind - 1 only while totind * 0.99999988 does.
inline constexpr std::int64_t max_individuals = 8333333;
// Samplers that keep one species index per individual hold it in 16 bits.
inline constexpr std::int32_t max_indexed_species = 65536;

// The longest word the readers take: far beyond any name, short of a file without white
// space (a device, a binary) filling memory.
inline constexpr std::size_t max_word_length = 65536;
// The longest line richnull-batch's readers take, for the same reason: a results row of
// hundreds of thousands of columns still fits.
inline constexpr std::size_t max_line_length = std::size_t{1} << 24;

}  // namespace richnull
