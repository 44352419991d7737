#include "random/ran2.h"

namespace richnull {

void Ran2::initialise(std::int32_t* idum) {
  // Negation in 32-bit arithmetic: -(-2147483648) does not fit and wraps to itself.
  const auto negated = static_cast<std::int32_t>(0U - static_cast<std::uint32_t>(*idum));
  *idum = negated < 1 ? 1 : negated;
  // Eight warm-up steps are discarded, then the table is filled from its top slot down.
  for (int j = ntab + 7; j >= 0; --j) {
    *idum = step(*idum);
    if (j < ntab) iv_[static_cast<std::size_t>(j)] = *idum;
  }
  iy_ = iv_[0];
}

}  // namespace richnull
