#pragma once

namespace richnull::summary {

// The standard normal quantile Phi^{-1}(p), by Wichura's algorithm AS 241 (PPND16): a
// rational function of p - 1/2 in the middle, of sqrt(-log(tail)) beyond, good to about
// 1e-16 relative. -infinity at 0, +infinity at 1; throws std::domain_error for p outside
// [0, 1] or NaN.
double normal_quantile(double p);

}  // namespace richnull::summary
