#include "sampling/parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "sampling/chunk_runner.h"

namespace richnull::sampling {
namespace {

// The parts of a run follow one another without a gap from iteration 0 to the last,
// start on chunk boundaries, and differ by at most one chunk, the larger ones first.
TEST(PartRange, PartsAreWholeChunksThatMakeTheRunInOrder) {
  struct Case {
    std::int64_t iterations;
    std::int64_t parts;
  };
  const Case cases[] = {
      {1000, 1},  {1000, 2}, {1000, 3}, {1000, 7}, {1000, 16},  // as many parts as chunks
      {1000, 40},                                               // more parts than chunks: the last ones empty
      {64, 3},    {1, 2},    {129, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iterations) + " in " + std::to_string(c.parts));
    std::int64_t next = 0;
    std::int64_t previous_chunks = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t k = 1; k <= c.parts; ++k) {
      const IterationRange part = part_range(c.iterations, k, c.parts);
      EXPECT_EQ(part.first, next) << k;
      EXPECT_TRUE(part.first % chunk_iterations == 0 || part.empty()) << k;
      const std::int64_t chunks = chunk_count(part.end) - chunk_count(part.first);
      EXPECT_LE(chunks, previous_chunks) << k;
      EXPECT_LE(chunk_count(c.iterations) / c.parts, chunks) << k;
      EXPECT_LE(chunks, chunk_count(c.iterations) / c.parts + 1) << k;
      previous_chunks = chunks;
      next = part.end;
    }
    EXPECT_EQ(next, c.iterations);
  }
}

TEST(PartRange, CountsNear2To63DoNotOverflow) {
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(chunk_count(most), most / chunk_iterations + 1);
  EXPECT_EQ(part_range(most, 1, 1).end, most);
  EXPECT_EQ(part_range(most, 3, 3).end, most);
  EXPECT_EQ(part_range(most, 2, 3).first % chunk_iterations, 0);
  EXPECT_EQ(part_range(most, most, most).first, most);
}

}  // namespace
}  // namespace richnull::sampling
