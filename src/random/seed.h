#pragma once

#include <cstdint>

namespace richnull {

// One reading of the wall clock: whole seconds since 1970 and the milliseconds of the
// same instant.
struct ClockReading {
  std::int64_t time = 0;
  std::int32_t millitm = 0;
};

// Reads the wall clock. Only the programs' entries call it, once each, before any output:
// everything else is handed the reading.
ClockReading read_clock();

// The generator's first state word, millitm * 100000 - time in 32-bit signed arithmetic.
// For every reading after early March 1973 it is negative, so the first draw initialises
// the generator from time - millitm * 100000.
std::int32_t seed_word(ClockReading clock);

}  // namespace richnull
