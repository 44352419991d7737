/*
 * Computes the standard normal quantile with rational functions of degree seven. The central
 * region uses q = p - 1/2, and each tail uses r = sqrt(-log(smaller tail)), with one of two
 * coefficient sets chosen by r. Tails are computed from the smaller of p and 1 - p, and the sign
 * is set from q at the end.
 */
#include "summary/normal_quantile.h"

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace richnull::summary {

namespace {

// c[0] + c[1] x + ... + c[7] x^7 by Horner's rule.
double polynomial(const std::array<double, 8>& c, double x) {
  double value = c[7];
  // The index counts down from 6 to 0; the post-decrement test stops the unsigned loop before it
  // wraps.
  for (std::size_t i = 7; i-- > 0;) value = value * x + c[i];
  return value;
}

}  // namespace

double normal_quantile(double p) {
  // The negated test also rejects NaN, since every comparison with NaN is false.
  if (!(p >= 0.0 && p <= 1.0)) throw std::domain_error("no normal quantile of " + std::to_string(p));
  if (p == 0.0) return -std::numeric_limits<double>::infinity();
  if (p == 1.0) return std::numeric_limits<double>::infinity();

  // p - 1/2 is exact for p in [1/4, 1], and so is 1 - p for p in [1/2, 1].
  const double q = p - 0.5;
  // Covers p from 0.075 to 0.925.
  if (std::fabs(q) <= 0.425) {
    static constexpr std::array<double, 8> a = {3.387132872796366608,  133.14166789178437745, 1971.5909503065514427,
                                                13731.693765509461125, 45921.953931549871457, 67265.770927008700853,
                                                33430.575583588128105, 2509.0809287301226727};
    static constexpr std::array<double, 8> b = {1.0,
                                                42.313330701600911252,
                                                687.1870074920579083,
                                                5394.1960214247511077,
                                                21213.794301586595867,
                                                39307.89580009271061,
                                                28729.085735721942674,
                                                5226.495278852545925};
    // 0.180625 is 0.425 squared, so r runs from 0 at the region's edges up to 0.180625 at p = 1/2.
    // Multiplying by q makes the result odd about 1/2.
    const double r = 0.180625 - q * q;
    return q * polynomial(a, r) / polynomial(b, r);
  }
  // Takes the log of the smaller tail to keep its digits. For example, p = 0.99 uses 0.01, giving
  // r = sqrt(4.605) ≈ 2.146.
  double r = std::sqrt(-std::log(q < 0.0 ? p : 1.0 - p));
  double value = 0.0;
  // r <= 5 means a tail of at least exp(-25), about 1.4e-11.
  if (r <= 5.0) {
    static constexpr std::array<double, 8> c = {
        1.42343711074968357734, 4.6303378461565452959,  5.7694972214606914055,    3.64784832476320460504,
        1.27045825245236838258, 0.24178072517745061177, 0.0227238449892691845833, 7.7454501427834140764e-4};
    static constexpr std::array<double, 8> d = {1.0,
                                                2.05319162663775882187,
                                                1.6763848301838038494,
                                                0.68976733498510000455,
                                                0.14810397642748007459,
                                                0.0151986665636164571966,
                                                5.475938084995344946e-4,
                                                1.05075007164441684324e-9};
    r -= 1.6;
    value = polynomial(c, r) / polynomial(d, r);
  } else {
    static constexpr std::array<double, 8> e = {
        6.6579046435011037772,   5.4637849111641143699,    1.7848265399172913358,     0.29656057182850489123,
        0.026532189526576123093, 0.0012426609473880784386, 2.71155556874348757815e-5, 2.01033439929228813265e-7};
    static constexpr std::array<double, 8> f = {1.0,
                                                0.59983220655588793769,
                                                0.13692988092273580531,
                                                0.0148753612908506148525,
                                                7.868691311456132591e-4,
                                                1.8463183175100546818e-5,
                                                1.4215117583164458887e-7,
                                                2.04426310338993978564e-15};
    r -= 5.0;
    value = polynomial(e, r) / polynomial(f, r);
  }
  // Both tail branches compute the magnitude; the side of 1/2 sets its sign.
  return q < 0.0 ? -value : value;
}

}  // namespace richnull::summary
