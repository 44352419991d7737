#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace richnull::sampling::batched {

// The largest first range of a run of four-range groups made by the vector unit.
inline constexpr std::uint64_t digit_run_range_limit = std::uint64_t{1} << 16;

// The digits of a run of groups of four draws (see four_below), computed many groups at a
// time by the vector unit: group g takes words[g] and the ranges n - 4g, ..., n - 4g - 3
// (n at most 2^16 and at least 4 x groups), its digit u going to digits[4g + u]. Returns
// how many groups from the first are kept at once, their low word at least bound (at
// least every group's product of ranges): the digits of those are four_below's on the
// same words, and the group after them, if any, is left to the scalar draws, which judge
// it exactly.
//
// Each range is below 2^17, so a 64-bit word L times a range r splits into two 32-bit
// partial products, L r = (L_high r) 2^32 + L_low r: with S = L_high r + (L_low r >> 32),
// the digit is S >> 32 and the word left is S << 32 | (L_low r mod 2^32), whose halves the
// next range multiplies. The vector unit forms those products for several groups at once,
// off the scalar multiplier that the generator keeps busy.
std::size_t four_range_digits(const std::uint64_t* words, std::size_t groups, std::uint64_t n, std::uint64_t bound,
                              std::uint16_t* digits);

// The ways of computing them, each giving the same digits: AVX-512 (eight groups at a
// time), AVX2 (four), SSE2 (two) and plain 64-bit arithmetic. four_range_digits takes the
// first this machine runs.
enum class DigitUnit { avx512, avx2, sse2, plain };
std::vector<DigitUnit> digit_units_here();
std::size_t four_range_digits(DigitUnit unit, const std::uint64_t* words, std::size_t groups, std::uint64_t n,
                              std::uint64_t bound, std::uint16_t* digits);

}  // namespace richnull::sampling::batched
