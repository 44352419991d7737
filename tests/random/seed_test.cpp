/*
 * Checks seed_word against worked clock readings: the word is the milliseconds times 100000 minus
 * the seconds, wrapping as 32-bit arithmetic does once a value no longer fits.
 */
#include "random/seed.h"

#include <gtest/gtest.h>

namespace richnull {
namespace {

TEST(Seedword, MillisecondsTimesHundredThousandMinusSeconds) {
  struct Case {
    ClockReading clock;
    std::int32_t word;
  };
  for (const Case& c : {
           // A reading of zero seconds and zero milliseconds gives the word 0.
           Case{{0, 0}, 0},
           Case{{1, 0}, -1},
           Case{{99900000, 999}, 0},
           Case{{1781568000, 250}, 25000000 - 1781568000},
           Case{{1781568000, 999}, 99900000 - 1781568000},
           Case{{2147483647, 0}, -2147483647},
           Case{{2147483647, 999}, 99900000 - 2147483647},
       }) {
    EXPECT_EQ(seed_word(c.clock), c.word) << c.clock.time << " s " << c.clock.millitm << " ms";
  }
}

TEST(Seedword, ReadingsHundredThousandSecondsAndOneMillisecondApartAgree) {
  // One more millisecond adds 100000 and 100000 more seconds subtract 100000, so both readings
  // give 25000000 - 1781568000.
  EXPECT_EQ(seed_word({1781568000, 250}), seed_word({1781668000, 251}));
}

TEST(Seedword, WrapsLikeThirtyTwoBitArithmeticPast2038) {
  // 2^31 seconds no longer fits; the word wraps as 32-bit arithmetic does.
  EXPECT_EQ(seed_word({2147483648LL, 0}), INT32_MIN);
}

}  // namespace
}  // namespace richnull
