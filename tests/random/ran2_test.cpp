#include "random/ran2.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "reference/plain_ran2.h"

namespace richnull {
namespace {

std::uint64_t bits(double d) { return std::bit_cast<std::uint64_t>(d); }

std::vector<double> stream(std::int32_t word, int n) {
  Ran2 ran2;
  std::vector<double> values;
  for (int i = 0; i < n; ++i) values.push_back(ran2(&word));
  return values;
}

// A known value of the stream: the call-th result from a state word, and optionally the
// state word and iy right after that call.
struct KnownValue {
  std::int32_t start;
  int call;
  double value;
  std::int32_t word = 0;  // 0: not checked
  std::int32_t iy = 0;    // 0: not checked
};

void PrintTo(const KnownValue& k, std::ostream* os) { *os << "call " << k.call << " from " << k.start; }

class Ran2KnownValues : public ::testing::TestWithParam<KnownValue> {};

TEST_P(Ran2KnownValues, MatchBitForBit) {
  const KnownValue& k = GetParam();
  Ran2 ran2;
  std::int32_t word = k.start;
  double value = 0;
  for (int i = 0; i < k.call; ++i) value = ran2(&word);
  EXPECT_EQ(bits(value), bits(k.value)) << value;
  if (k.word != 0) {
    EXPECT_EQ(word, k.word);
  }
  if (k.iy != 0) {
    EXPECT_EQ(ran2.iy(), k.iy);
  }
}

INSTANTIATE_TEST_SUITE_P(Stream, Ran2KnownValues,
                         ::testing::Values(KnownValue{-1, 1, 0.41599935685098144, 530511967, 893351816},
                                           KnownValue{-1, 2, 0.09196489075755929},
                                           KnownValue{-1, 3, 0.7564104859514211},
                                           KnownValue{-1, 112, 0.9833050970841688, 0, 2111631616},
                                           KnownValue{-123456789, 1, 0.9119770284332228, 1233441294}));

TEST(Ran2, DeviatesOfTableValuesAndConstants) {
  EXPECT_EQ(bits(Ran2::am), bits(4.656612875245797e-10));
  EXPECT_EQ(bits(Ran2::rnmx), bits(0.99999988));
  EXPECT_EQ(bits(Ran2::deviate(2147483389)), bits(0.9999998798593878));
  EXPECT_EQ(bits(Ran2::deviate(2147483390)), bits(0.99999988));
  EXPECT_EQ(bits(Ran2::deviate(2147483646)), bits(0.99999988));
  EXPECT_EQ(bits(Ran2::deviate(1)), bits(4.656612875245797e-10));
}

TEST(Ran2, StateWordsThatGiveTheStreamOfMinusOne) {
  const auto expected = stream(-1, 500);
  for (const std::int32_t word : {0, 1, 12345, 2147483646, INT32_MIN}) {
    const auto got = stream(word, 500);
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(bits(got[i]), bits(expected[i])) << "word " << word << ", call " << i + 1;
    }
  }
}

TEST(Ran2, MinusMaxGivesZeroThenRestartsAsMinusOne) {
  Ran2 ran2;
  std::int32_t word = -2147483647;
  EXPECT_EQ(bits(ran2(&word)), bits(0.0));
  EXPECT_EQ(word, 0);
  EXPECT_EQ(ran2.iy(), 0);
  for (const std::int32_t entry : ran2.iv()) EXPECT_EQ(entry, 0);
  const auto expected = stream(-1, 200);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(bits(ran2(&word)), bits(expected[i])) << "call " << i + 2;
  }
}

TEST(Ran2, PositiveWordContinuesOnceInitialised) {
  Ran2 ran2;
  std::int32_t word = -1;
  ran2(&word);
  const std::int32_t before = word;
  ran2(&word);
  // No re-initialisation: one congruential step from the positive word.
  EXPECT_EQ(word, static_cast<std::int32_t>(16807LL * before % 2147483647));
}

// The fast step and the table must agree with the plain factorised version everywhere,
// re-initialisations included.
TEST(Ran2, MatchesPlainFormulationOverLongStreams) {
  for (const std::int32_t seed : {-1, -2, -99900001, -1700000000, -2147483647, INT32_MIN, 0, 7}) {
    Ran2 fast;
    reference::PlainRan2 plain;
    std::int32_t a = seed, b = seed;
    for (int i = 0; i < 200000; ++i) {
      if (i == 100000) a = b = -(i + seed % 1000);  // re-seed mid-stream
      ASSERT_EQ(bits(fast(&a)), bits(plain(&b))) << "seed " << seed << ", call " << i + 1;
      ASSERT_EQ(a, b);
    }
  }
}

// Runs of draw() with the calls the body makes, and the state word the caller sets before
// a run, against the plain formulation called once per deviate.
struct DrawRun {
  int calls;
  std::optional<std::int32_t> word = std::nullopt;
  bool onecall = false;  // through operator() instead
};

struct DrawCase {
  const char* name;
  std::int32_t seed;
  std::vector<DrawRun> runs;
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class Ran2Draw : public ::testing::TestWithParam<DrawCase> {};

TEST_P(Ran2Draw, MatchesPlainFormulationCallForCall) {
  const DrawCase& c = GetParam();
  Ran2 fast;
  reference::PlainRan2 plain;
  std::int32_t a = c.seed, b = c.seed;
  for (std::size_t r = 0; r < c.runs.size(); ++r) {
    const DrawRun& run = c.runs[r];
    if (run.word) a = b = *run.word;
    int mismatches = 0;
    if (run.onecall) {
      for (int i = 0; i < run.calls; ++i) mismatches += bits(fast(&a)) != bits(plain(&b));
    } else {
      fast.draw(&a, [&](auto& next) {
        for (int i = 0; i < run.calls; ++i) mismatches += bits(next()) != bits(plain(&b));
      });
    }
    ASSERT_EQ(mismatches, 0) << "run " << r;
    ASSERT_EQ(a, b) << "run " << r;
    ASSERT_EQ(fast.iy(), plain.iy) << "run " << r;
    const auto table = fast.iv();
    ASSERT_TRUE(std::equal(table.begin(), table.end(), plain.iv)) << "run " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Ran2Draw,
    ::testing::Values(
        // Runs without calls leave everything as it was, a pending seeding included.
        DrawCase{"seeding", -1, {{0}, {1}, {0}, {1000}, {3, std::nullopt, true}, {7}}},
        DrawCase{"fresh table, positive word", 7, {{0}, {10}}}, DrawCase{"most negative word", INT32_MIN, {{500}}},
        DrawCase{"re-seeding between runs", -5, {{100}, {100, -99900001}, {1, 0}, {100, -3, true}}},
        // -2147483647 gives 0 and a table of 0s, and the call after it seeds afresh.
        DrawCase{"degenerate seed alone", -2147483647, {{1}, {0}, {500}}},
        DrawCase{"degenerate seed in a run", -2147483647, {{500}}},
        // 2147483647 steps to 0: the 0 it leaves in the table makes the call after the one
        // that hands it out seed afresh, whatever word the caller has set meanwhile.
        DrawCase{"state 2147483647 in a run", -5, {{100}, {50, 2147483647}}},
        DrawCase{"state 2147483647 alone", -5, {{100}, {1, 2147483647}, {200000, 12345}}},
        DrawCase{"state 2147483647 one call each", -5, {{100}, {1, 2147483647, true}, {5000, 12345, true}}}));

TEST(Ran2, CopiesContinueIndependently) {
  Ran2 original;
  std::int32_t word = -42;
  for (int i = 0; i < 1000; ++i) original(&word);
  const std::int32_t at = word;
  Ran2 constructed(original);
  Ran2 assigned;
  assigned = original;
  const auto expected = [&] {
    std::vector<double> values;
    std::int32_t w = at;
    original.draw(&w, [&](auto& next) {
      for (int i = 0; i < 300; ++i) values.push_back(next());
    });
    return values;
  }();
  for (Ran2* copy : {&constructed, &assigned}) {
    std::int32_t w = at;
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(bits((*copy)(&w)), bits(expected[i])) << i;
  }
}

TEST(Ran2Step, MatchesFactorisedStepAtTheEnds) {
  for (const std::int32_t x : {0, 1, 2, 127773, 127774, 2147483645, 2147483646, 2147483647}) {
    std::int32_t k = x / 127773;
    std::int32_t y = 16807 * (x - k * 127773) - 2836 * k;
    if (y < 0) y += 2147483647;
    EXPECT_EQ(Ran2::step(x), y) << x;
  }
}

}  // namespace
}  // namespace richnull
