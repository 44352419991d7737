// How many threads richnull-batch runs on: never more than the cores, nor than memory
// holds workers for, and a lowered -j is said.
#include <gtest/gtest.h>

#include <sstream>

#include "data/reader.h"
#include "sampling/fast_plan.h"
#include "support/batch_in_process.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using richnull::testing::run_batch_in_process;

TEST(Threads, AreLimitedToTheCoresAndTheMemoryAndTheLimitIsSaid) {
  const richnull::testing::TempDir dir;
  const std::string data = dir.write("data.txt", "samples 2 30 40\nspecies a 30 b 39 c 1\n");
  std::istringstream text("samples 2 30 40\nspecies a 30 b 39 c 1\n");
  const DataSet parsed = parse_data(text);
  // The permutation's tables, the strategy of this data set, and the sequential ones, a
  // little smaller, which a budget too small for the permutation falls back to.
  const auto worker = static_cast<std::uint64_t>(sampling::fast_thread_bytes(parsed, sampling::Strategy::permutation));
  const auto sequential =
      static_cast<std::uint64_t>(sampling::fast_thread_bytes(parsed, sampling::Strategy::sequential));
  const struct {
    int threads, cores;
    std::uint64_t memory;
    std::string note;
  } cases[] = {
      {256, 2, 0, "-j 256: 2 threads, one per core\n"},
      {2, 2, 0, ""},
      {1, 8, 0, ""},
      // A quarter of the memory holds three workers' tables.
      {8, 8, 4 * 3 * worker + 7, "-j 8: 3 threads, as many as a quarter of the memory holds\n"},
      {8, 8, 4 * sequential,
       "note: the permutation strategy would need " + sampling::byte_count(static_cast<std::int64_t>(worker)) +
           " per thread, more than the memory budget of " +
           sampling::byte_count(static_cast<std::int64_t>(sequential)) + ": the sequential strategy is used\n" +
           "-j 8: 1 thread, as many as a quarter of the memory holds\n"},
      {3, 8, 4 * 3 * worker, ""},
  };
  for (const auto& c : cases) {
    const auto run = run_batch_in_process({"-q", "-n", "300", "-s", "5", "-j", std::to_string(c.threads), data, "-"},
                                          c.cores, c.memory);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "seed: 5\n" + c.note);
    // The threads change nothing; the memory chooses the strategy.
    EXPECT_EQ(run.out, run_batch_in_process({"-q", "-n", "300", "-s", "5", "-j", "1", data, "-"}, 1, c.memory).out);
  }
}

}  // namespace
}  // namespace richnull::batch
