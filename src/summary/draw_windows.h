#pragma once

#include <cstdint>
#include <vector>

namespace richnull::summary {

struct DrawWindow {
  std::int64_t first = 0;
  std::int64_t last = 0;
};

// The exact distribution follows K, how many of the first `drawn_from` of `total`
// individuals a subset of size n holds: hypergeometric. A count k matters to size n only
// if P(K = k) reaches `negligible`; these are the k that can, for some of sizes, as
// disjoint windows in ascending order.
//
// Each window is the support cut to where the bound
//   P(K = k) <= (total + 1) exp(psi(k)),
//   psi(k) = A H(k / A) + B H((n - k) / B) - total H(n / total),  A = drawn_from, B = total - A,
// with H the entropy in nats, still reaches negligible; it follows from
// C(a, b) <= exp(a H(b / a)) and C(t, n) >= exp(t H(n / t)) / (t + 1).
std::vector<DrawWindow> draw_windows(const std::vector<std::int64_t>& sizes, std::int64_t drawn_from,
                                     std::int64_t total);

}  // namespace richnull::summary
