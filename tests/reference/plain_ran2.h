#pragma once

#include <cstdint>

namespace richnull::reference {

// The generator written the plain way, with the 32-bit factorised step and nothing
// clever, as the yardstick that the program's generator must match bit for bit.
struct PlainRan2 {
  std::int32_t iy = 0;
  std::int32_t iv[32] = {};

  double operator()(std::int32_t* idum) {
    constexpr std::int32_t ia = 16807, im = 2147483647, iq = 127773, ir = 2836;
    constexpr std::int32_t ntab = 32, ndiv = 1 + (im - 1) / ntab;
    constexpr double am = 1.0 / im, eps = 1.2e-7, rnmx = 1.0 - eps;
    std::int32_t k = 0;
    if (*idum <= 0 || !iy) {
      // -(-2147483648) overflows 32 bits; written out, the wrap-around gives 1 as well.
      const std::int32_t negated = *idum == INT32_MIN ? INT32_MIN : -*idum;
      if (negated < 1) {
        *idum = 1;
      } else {
        *idum = negated;
      }
      for (std::int32_t j = ntab + 7; j >= 0; j--) {
        k = *idum / iq;
        *idum = ia * (*idum - k * iq) - ir * k;
        if (*idum < 0) *idum += im;
        if (j < ntab) iv[j] = *idum;
      }
      iy = iv[0];
    }
    k = *idum / iq;
    *idum = ia * (*idum - k * iq) - ir * k;
    if (*idum < 0) *idum += im;
    const std::int32_t j = iy / ndiv;
    iy = iv[j];
    iv[j] = *idum;
    const double temp = am * iy;
    if (temp > rnmx) return rnmx;
    return temp;
  }
};

}  // namespace richnull::reference
