#include "sampling/digit_runs.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "sampling/engine.h"

namespace richnull::sampling::batched {
namespace {

// Group g's digits and low word by the 128-bit products of four_below, written out.
struct Literal {
  std::array<std::uint64_t, 4> digit;
  std::uint64_t low;
};
Literal literal_group(std::uint64_t word, std::uint64_t n) {
  Literal out{};
  Wide m = Wide{word} * n;
  for (std::size_t u = 0; u < 4; ++u) {
    if (u > 0) m = Wide{static_cast<std::uint64_t>(m)} * (n - u);
    out.digit[u] = static_cast<std::uint64_t>(m >> 64);
  }
  out.low = static_cast<std::uint64_t>(m);
  return out;
}

std::uint64_t product_of_four(std::uint64_t n) { return n * (n - 1) * (n - 2) * (n - 3); }

// Every way of making the runs gives the literal digits for every kept group, and stops
// exactly at the first group whose low word falls below the bound: with the sampler's
// bound (nearly every group kept), and with bounds that stop runs inside a block of the
// vector unit, at its start, and in the groups after the last whole block. Words include
// the extremes of the 32-bit halves.
TEST(FourRangeDigits, AreTheLiteralDigitsAndStopAtTheFirstGroupBelowTheBound) {
  struct Case {
    std::uint64_t n;
    std::size_t groups;
    std::uint64_t bound;
  };
  const std::vector<Case> cases{
      {std::uint64_t{1} << 16, 64, product_of_four(std::uint64_t{1} << 16)},
      {21457, 61, product_of_four(21457)},
      {28, 7, product_of_four(28)},  // ranges down to 1
      {4, 1, 24},
      {50000, 64, std::uint64_t{1} << 62},  // about a quarter of the groups below
      {50000, 63, std::uint64_t{3} << 62},  // most below
      {40000, 9, ~std::uint64_t{0}},        // every group below
      {40000, 23, 0},                       // none
  };
  std::vector<std::uint64_t> words(64);
  std::vector<std::uint16_t> digits(4 * 64);
  for (const DigitUnit unit : digit_units_here()) {
    Engine engine = chunk_engine(static_cast<std::uint64_t>(unit), 5);
    for (const Case& c : cases) {
      for (int round = 0; round < 300; ++round) {
        for (std::uint64_t& w : words) w = engine();
        if (round == 0) {
          words[0] = 0;
          words[1] = ~std::uint64_t{0};
          words[2] = 0xffffffff;
          words[3] = std::uint64_t{0xffffffff} << 32;
          words[4] = std::uint64_t{1} << 63;
        }
        std::size_t expected = c.groups;
        for (std::size_t g = 0; g < c.groups && expected == c.groups; ++g) {
          if (literal_group(words[g], c.n - 4 * g).low < c.bound) expected = g;
        }
        const std::size_t kept = four_range_digits(unit, words.data(), c.groups, c.n, c.bound, digits.data());
        ASSERT_EQ(kept, expected) << "unit " << static_cast<int>(unit) << ", n " << c.n << ", round " << round;
        for (std::size_t g = 0; g < kept; ++g) {
          const Literal literal = literal_group(words[g], c.n - 4 * g);
          for (std::size_t u = 0; u < 4; ++u) {
            ASSERT_EQ(digits[4 * g + u], literal.digit[u])
                << "unit " << static_cast<int>(unit) << ", n " << c.n << ", group " << g << ", digit " << u;
          }
        }
      }
    }
  }
  // The default way is one of those.
  const std::size_t kept = four_range_digits(words.data(), 16, 30000, product_of_four(30000), digits.data());
  std::vector<std::uint16_t> again(digits.size());
  EXPECT_EQ(
      four_range_digits(digit_units_here().front(), words.data(), 16, 30000, product_of_four(30000), again.data()),
      kept);
  for (std::size_t k = 0; k < 4 * kept; ++k) EXPECT_EQ(again[k], digits[k]);
}

}  // namespace
}  // namespace richnull::sampling::batched
