#include "random/seed.h"

namespace richnull {

std::int32_t seedword(ClockReading clock) {
  // Unsigned arithmetic wraps where 32-bit signed arithmetic would overflow.
  const auto m = static_cast<std::uint32_t>(clock.millitm);
  const auto t = static_cast<std::uint32_t>(clock.time);
  return static_cast<std::int32_t>(m * 100000U - t);
}

}  // namespace richnull
