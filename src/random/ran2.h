#pragma once

#include <array>
#include <cstdint>

namespace richnull {

// The minimal standard congruential generator (multiplier 16807, modulus 2^31 - 1) with
// its output order shuffled through a 32-entry table. The caller owns the state word and
// passes it on every call; the table and the last value handed out (iy) live here, so one
// Ran2 object serves a whole run.
class Ran2 {
 public:
  static constexpr int ntab = 32;
  static constexpr std::int32_t modulus = 2147483647;
  static constexpr std::int32_t ndiv = 1 + (modulus - 1) / ntab;  // 67108864 = 2^26
  static constexpr double am = 1.0 / modulus;                     // 4.656612875245797e-10
  static constexpr double rnmx = 1.0 - 1.2e-7;                    // 0.99999988

  // Advances *idum and returns a deviate in [am, rnmx] (0 only in the degenerate case
  // of the state word -2147483647).
  double operator()(std::int32_t* idum) {
    if (*idum <= 0 || iy_ == 0) initialise(idum);
    *idum = step(*idum);
    return deviate(shuffle(*idum));
  }

  // One congruential step, x -> 16807 x mod (2^31 - 1), for x in 0 ... 2^31 - 1. The
  // product fits 46 bits; folding the bits above bit 31 back in is the reduction modulo
  // a Mersenne prime, and it gives exactly what the 32-bit factorised form gives.
  static std::int32_t step(std::int32_t x) {
    const std::uint64_t p = 16807ULL * static_cast<std::uint32_t>(x);
    std::uint64_t r = (p & 0x7fffffffULL) + (p >> 31);
    if (r >= 0x7fffffffULL) r -= 0x7fffffffULL;
    return static_cast<std::int32_t>(r);
  }

  // The deviate for a table value: the product with am rounded once, then clamped.
  static double deviate(std::int32_t tablevalue) {
    const double r = am * tablevalue;
    return r > rnmx ? rnmx : r;
  }

  // Hands out the table entry chosen by the last value and puts the new state there.
  std::int32_t shuffle(std::int32_t newstate) {
    // iy_ is never negative, so the unsigned division by 2^26 is a shift.
    const auto j = static_cast<std::uint32_t>(iy_) / static_cast<std::uint32_t>(ndiv);
    iy_ = iv_[j];
    iv_[j] = newstate;
    return iy_;
  }

  std::int32_t iy() const { return iy_; }
  const std::array<std::int32_t, ntab>& iv() const { return iv_; }

 private:
  // Inline, so that a caller's state word never escapes to an outside function and can
  // stay in a register through a hot loop.
  void initialise(std::int32_t* idum) {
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

  std::int32_t iy_ = 0;
  std::array<std::int32_t, ntab> iv_{};
};

}  // namespace richnull
