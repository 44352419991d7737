#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace richnull::sampling::batched {

// The largest first range of eight_below.
inline constexpr std::uint64_t paired_range_limit = std::uint64_t{1} << 16;

// The digits of two outputs, the first below n, n - 1, n - 2, n - 3 and the second below
// n - 4 ... n - 7, and the low word each leaves: what four_below's 128-bit products give
// for each, n from 8 to 2^16. A range below 2^17 lets each product of a 64-bit word L
// split into 32-bit halves, L n = (L_high n) 2^32 + L_low n, whose partial products the
// vector unit forms for both outputs at once, off the scalar multiplier that the
// generator keeps busy: with S = L_high n + (L_low n >> 32), the digit is S >> 32 and
// the low word left is S << 32 | (L_low n mod 2^32), whose halves the next range
// multiplies.
struct EightDigits {
  std::array<std::uint64_t, 8> digit{};  // first output's four, then the second's
  std::array<std::uint64_t, 2> low{};
};

inline EightDigits eight_below(const std::uint64_t* words, std::uint64_t n) {
  EightDigits out;
#if defined(__SSE2__)
  __m128i high;  // each output's S so far; the multiplies read the low 32 bits of a lane
  std::memcpy(&high, words, sizeof high);
  __m128i low = high;
  high = _mm_srli_epi64(high, 32);
  __m128i range = _mm_set_epi64x(static_cast<long long>(n - 4), static_cast<long long>(n));
  const __m128i one = _mm_set1_epi64x(1);
  std::array<std::uint64_t, 8> lanes{};  // digit u of both outputs at 2u, 2u + 1
  for (std::size_t u = 0; u < 4; ++u) {
    const __m128i partial = _mm_mul_epu32(high, range);
    low = _mm_mul_epu32(low, range);
    high = _mm_add_epi64(partial, _mm_srli_epi64(low, 32));
    const __m128i digits = _mm_srli_epi64(high, 32);
    std::memcpy(lanes.data() + 2 * u, &digits, sizeof digits);
    range = _mm_sub_epi64(range, one);
  }
  const __m128i left = _mm_or_si128(_mm_slli_epi64(high, 32), _mm_and_si128(low, _mm_set1_epi64x(0xffffffff)));
  std::memcpy(out.low.data(), &left, sizeof left);
  for (std::size_t u = 0; u < 4; ++u) {
    out.digit[u] = lanes[2 * u];
    out.digit[4 + u] = lanes[2 * u + 1];
  }
#else
  for (std::size_t w = 0; w < 2; ++w) {
    std::uint64_t high = words[w] >> 32;
    std::uint64_t low = words[w] & 0xffffffff;
    for (std::size_t u = 0; u < 4; ++u) {
      const std::uint64_t range = n - 4 * w - u;
      low = (low & 0xffffffff) * range;
      high = (high & 0xffffffff) * range + (low >> 32);
      out.digit[4 * w + u] = high >> 32;
    }
    out.low[w] = high << 32 | (low & 0xffffffff);
  }
#endif
  return out;
}

}  // namespace richnull::sampling::batched
