#include "random/seed.h"

#include <ctime>

namespace richnull {

ClockReading read_clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec / 1000000)};
}

std::int32_t seed_word(ClockReading clock) {
  // Unsigned arithmetic wraps where 32-bit signed arithmetic would overflow.
  const auto m = static_cast<std::uint32_t>(clock.millitm);
  const auto t = static_cast<std::uint32_t>(clock.time);
  return static_cast<std::int32_t>(m * 100000U - t);
}

}  // namespace richnull
