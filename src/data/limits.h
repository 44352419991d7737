#pragma once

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

}  // namespace richnull
