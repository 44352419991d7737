/*
 * Computes the digits of runs of four-range groups with SSE2, AVX2 or AVX-512 on x86-64, and with
 * plain 64-bit arithmetic on any machine. Each form walks the groups in order and writes every
 * group's four 16-bit digits. It stops at the first group whose low word falls below bound and
 * returns that group's index. The vector forms hand the groups after their last full block to a
 * narrower form. digit_units_here lists the forms this machine runs, widest first, and the
 * overload without a unit takes the first of that list once.
 */
#include "sampling/digit_runs.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace richnull::sampling::batched {

namespace {

// Selects a word's low 32 bits, the half that one 32-by-32 partial product takes.
constexpr std::uint64_t half_mask = 0xffffffff;

// One group by plain arithmetic; returns its low word.
std::uint64_t group_digits(std::uint64_t word, std::uint64_t n, std::uint16_t* digits) {
  // With word = 2^63 and n = 8: high is 2^31 and low's half is 0. The first range gives high =
  // 2^34, so the digit is 4 (2^63 x 8 / 2^64) and the word left is 0. The next three digits are
  // then 0, and the returned low word is 0.
  std::uint64_t high = word >> 32;
  std::uint64_t low = word;
  for (std::size_t u = 0; u < 4; ++u) {
    const std::uint64_t range = n - u;
    low = (low & half_mask) * range;
    // high stays below 2^49 because ranges are below 2^17, so its top half is the digit and its
    // bottom half is the top of the word left for the next range.
    high = (high & half_mask) * range + (low >> 32);
    digits[u] = static_cast<std::uint16_t>(high >> 32);
  }
  // Joins the two halves that are left into the low word that decides whether the group is kept.
  return high << 32 | (low & half_mask);
}

std::size_t plain_digits(const std::uint64_t* words, std::size_t groups, std::uint64_t n, std::uint64_t bound,
                         std::uint16_t* digits) {
  for (std::size_t g = 0; g < groups; ++g) {
    // The rejected group's digits are written too; the returned count stops before that group.
    if (group_digits(words[g], n - 4 * g, digits + 4 * g) < bound) return g;
  }
  return groups;
}

#if defined(__x86_64__)
// The vector forms below stand beside plain_digits, which every machine runs.

// The groups from first on, after the vector unit's blocks.
std::size_t plain_tail(const std::uint64_t* words, std::size_t first, std::size_t groups, std::uint64_t n,
                       std::uint64_t bound, std::uint16_t* digits) {
  // Offsets words, ranges and digits by first groups, then adds first back so the count runs from
  // group 0.
  return first + plain_digits(words + first, groups - first, n - 4 * first, bound, digits + 4 * first);
}

std::size_t sse2_digits(const std::uint64_t* words, std::size_t groups, std::uint64_t n, std::uint64_t bound,
                        std::uint16_t* digits) {
  const __m128i one = _mm_set1_epi64x(1);
  const __m128i mask = _mm_set1_epi64x(static_cast<long long>(half_mask));
  std::size_t g = 0;
  // Two groups per block: lane 0 holds group g and lane 1 holds group g + 1. A single remaining
  // group goes to plain_tail.
  for (; g + 2 <= groups; g += 2) {
    __m128i high;
    // memcpy loads the two words whatever the alignment of words.
    std::memcpy(&high, words + g, sizeof high);
    __m128i low = high;
    high = _mm_srli_epi64(high, 32);
    const std::uint64_t first = n - 4 * g;
    // _mm_set_epi64x takes the high lane first, so lane 0 starts at n - 4g and lane 1 at n - 4g -
    // 4.
    __m128i range = _mm_set_epi64x(static_cast<long long>(first - 4), static_cast<long long>(first));
    __m128i packed = _mm_setzero_si128();
    for (int u = 0; u < 4; ++u) {
      // _mm_mul_epu32 multiplies only each lane's low 32 bits, which does the masking of
      // group_digits: high's low half is the upper half of the word left.
      const __m128i partial = _mm_mul_epu32(high, range);
      low = _mm_mul_epu32(low, range);
      high = _mm_add_epi64(partial, _mm_srli_epi64(low, 32));
      // Digit u goes to bits 16u of its lane. Each digit is below its range, which is at most
      // 2^16, so the four digits never overlap, and the little-endian store puts them at digits[4g
      // + u].
      packed = _mm_or_si128(packed, _mm_sll_epi64(_mm_srli_epi64(high, 32), _mm_cvtsi32_si128(16 * u)));
      range = _mm_sub_epi64(range, one);
    }
    std::memcpy(digits + 4 * g, &packed, sizeof packed);
    const __m128i left = _mm_or_si128(_mm_slli_epi64(high, 32), _mm_and_si128(low, mask));
    std::array<std::uint64_t, 2> lows{};
    std::memcpy(lows.data(), &left, sizeof left);
    // Lane 0 is checked first, so when both groups are rejected the earlier one is returned.
    if (lows[0] < bound) return g;
    if (lows[1] < bound) return g + 1;
  }
  return plain_tail(words, g, groups, n, bound, digits);
}

__attribute__((target("avx2"))) std::size_t avx2_digits(const std::uint64_t* words, std::size_t groups, std::uint64_t n,
                                                        std::uint64_t bound, std::uint16_t* digits) {
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i mask = _mm256_set1_epi64x(static_cast<long long>(half_mask));
  // Unsigned comparison by the signed one, both sides' top bits flipped.
  const __m256i flip = _mm256_set1_epi64x(std::numeric_limits<long long>::min());
  // Flipping the top bit maps unsigned order onto signed order: 0 becomes the most negative value
  // and 2^64 - 1 the most positive.
  const __m256i bound_flipped = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<long long>(bound)), flip);
  std::size_t g = 0;
  for (; g + 4 <= groups; g += 4) {
    __m256i high;
    std::memcpy(&high, words + g, sizeof high);
    __m256i low = high;
    high = _mm256_srli_epi64(high, 32);
    const std::uint64_t first = n - 4 * g;
    __m256i range = _mm256_set_epi64x(static_cast<long long>(first - 12), static_cast<long long>(first - 8),
                                      static_cast<long long>(first - 4), static_cast<long long>(first));
    __m256i packed = _mm256_setzero_si256();
    for (int u = 0; u < 4; ++u) {
      const __m256i partial = _mm256_mul_epu32(high, range);
      low = _mm256_mul_epu32(low, range);
      high = _mm256_add_epi64(partial, _mm256_srli_epi64(low, 32));
      packed = _mm256_or_si256(packed, _mm256_sll_epi64(_mm256_srli_epi64(high, 32), _mm_cvtsi32_si128(16 * u)));
      range = _mm256_sub_epi64(range, one);
    }
    std::memcpy(digits + 4 * g, &packed, sizeof packed);
    const __m256i left = _mm256_or_si256(_mm256_slli_epi64(high, 32), _mm256_and_si256(low, mask));
    const __m256i below = _mm256_cmpgt_epi64(bound_flipped, _mm256_xor_si256(left, flip));
    // movemask_pd takes each lane's sign bit, which is set where left < bound, as bit k of a 4-bit
    // mask. countr_zero then finds the first rejected group; for example, mask 0b0110 gives g + 1.
    const auto rejected = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(below)));
    if (rejected != 0) return g + static_cast<std::size_t>(std::countr_zero(rejected));
  }
  return plain_tail(words, g, groups, n, bound, digits);
}

// The shifts and multiplies in their zero-masked forms, all lanes on: GCC 12 warns of the
// undefined lanes that the plain forms pass through.
__attribute__((target("avx512f"))) std::size_t avx512_digits(const std::uint64_t* words, std::size_t groups,
                                                             std::uint64_t n, std::uint64_t bound,
                                                             std::uint16_t* digits) {
  constexpr __mmask8 all = 0xff;
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i mask = _mm512_set1_epi64(static_cast<long long>(half_mask));
  const __m512i bounds = _mm512_set1_epi64(static_cast<long long>(bound));
  // Lane g's first range is 4g below the block's.
  const __m512i steps = _mm512_set_epi64(28, 24, 20, 16, 12, 8, 4, 0);
  std::size_t g = 0;
  for (; g + 8 <= groups; g += 8) {
    __m512i high;
    std::memcpy(&high, words + g, sizeof high);
    __m512i low = high;
    high = _mm512_maskz_srli_epi64(all, high, 32);
    // Lane k starts at n - 4g - 4k. For example, n = 100 and g = 8 give lanes from 68 down to 40.
    __m512i range = _mm512_sub_epi64(_mm512_set1_epi64(static_cast<long long>(n - 4 * g)), steps);
    __m512i packed = _mm512_setzero_si512();
    for (unsigned u = 0; u < 4; ++u) {
      const __m512i partial = _mm512_maskz_mul_epu32(all, high, range);
      low = _mm512_maskz_mul_epu32(all, low, range);
      high = _mm512_add_epi64(partial, _mm512_maskz_srli_epi64(all, low, 32));
      packed = _mm512_or_si512(packed, _mm512_maskz_sll_epi64(all, _mm512_maskz_srli_epi64(all, high, 32),
                                                              _mm_cvtsi32_si128(static_cast<int>(16 * u))));
      range = _mm512_sub_epi64(range, one);
    }
    std::memcpy(digits + 4 * g, &packed, sizeof packed);
    const __m512i left = _mm512_or_si512(_mm512_maskz_slli_epi64(all, high, 32), _mm512_and_si512(low, mask));
    // This compare is unsigned itself, so it gives the 8-bit mask of groups below bound without
    // the flip.
    const auto rejected = static_cast<unsigned>(_mm512_cmplt_epu64_mask(left, bounds));
    if (rejected != 0) return g + static_cast<std::size_t>(std::countr_zero(rejected));
  }
  // Up to seven remaining groups go to avx2_digits. This is valid because AVX-512 is listed only
  // where AVX2 is.
  return g + avx2_digits(words + g, groups - g, n - 4 * g, bound, digits + 4 * g);
}

#endif

}  // namespace

std::vector<DigitUnit> digit_units_here() {
  std::vector<DigitUnit> units;
#if defined(__x86_64__)
  // AVX-512 is listed only together with AVX2, because avx512_digits hands its tail to
  // avx2_digits.
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2")) units.push_back(DigitUnit::avx512);
  if (__builtin_cpu_supports("avx2")) units.push_back(DigitUnit::avx2);
  // SSE2 is part of x86-64, so it is listed without a check.
  units.push_back(DigitUnit::sse2);
#endif
  // plain is always last, so the list is never empty and front() is the widest form present.
  units.push_back(DigitUnit::plain);
  return units;
}

std::size_t four_range_digits(DigitUnit unit, const std::uint64_t* words, std::size_t groups, std::uint64_t n,
                              std::uint64_t bound, std::uint16_t* digits) {
  switch (unit) {
#if defined(__x86_64__)
    case DigitUnit::avx512:
      return avx512_digits(words, groups, n, bound, digits);
    case DigitUnit::avx2:
      return avx2_digits(words, groups, n, bound, digits);
    case DigitUnit::sse2:
      return sse2_digits(words, groups, n, bound, digits);
#endif
    default:
      // plain also serves any unit whose form this build does not compile.
      return plain_digits(words, groups, n, bound, digits);
  }
}

std::size_t four_range_digits(const std::uint64_t* words, std::size_t groups, std::uint64_t n, std::uint64_t bound,
                              std::uint16_t* digits) {
  // Chosen once, on the first call; a function-local static is initialised once even under
  // concurrent first calls.
  static const DigitUnit unit = digit_units_here().front();
  return four_range_digits(unit, words, groups, n, bound, digits);
}

}  // namespace richnull::sampling::batched
