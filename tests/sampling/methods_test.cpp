#include "sampling/methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "dialogue/run.h"
#include "random/seed.h"
#include "sampling/chunk_runner.h"
#include "support/datasets.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::sampling {
namespace {

std::string fastrows(const DataSet& data, std::uint64_t seed, std::int64_t iterations, int threads) {
  std::string rows;
  std::int64_t lastdone = 0;
  const bool complete =
      run_fast(data, choose_strategy(data), seed, iterations, threads, [&](std::string_view text, std::int64_t done) {
        EXPECT_GT(done, lastdone);
        lastdone = done;
        rows += text;
        return true;
      });
  EXPECT_TRUE(complete);
  EXPECT_EQ(lastdone, iterations);
  return rows;
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string firstlines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int i = 0; i < count; ++i) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

// The rows depend on the seed and the data alone: any number of threads, any split of
// the last chunk, for both strategies.
TEST(RunFast, RowsAreTheSameForAnyNumberOfThreads) {
  for (const auto& shape : {testing::test_shapes()[0], testing::test_shapes()[5]}) {
    SCOPED_TRACE(shape.name);
    const std::int64_t iterations = 20 * chunk_iterations + 17;
    const std::string one = fastrows(shape.data, 424242, iterations, 1);
    EXPECT_EQ(lines(one), static_cast<std::size_t>(iterations));
    for (const int threads : {2, 3, 8}) EXPECT_EQ(fastrows(shape.data, 424242, iterations, threads), one) << threads;
    // A shorter run is the beginning of a longer one.
    EXPECT_EQ(fastrows(shape.data, 424242, 100, 2), firstlines(one, 100));
    EXPECT_NE(fastrows(shape.data, 424243, iterations, 2), one);
  }
}

TEST(RunFast, StopsWhenTheSinkRefuses) {
  const DataSet data = testing::test_shapes()[0].data;
  int calls = 0;
  EXPECT_FALSE(run_fast(data, Strategy::sequential, 1, 1000 * chunk_iterations, 2,
                        [&](std::string_view, std::int64_t) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3);
}

// --method classic with the state word of a clock reading writes, byte for byte, the
// results file of the interactive program run at that reading.
TEST(Classic, ResultsFileIsTheInteractiveProgramsAtTheSameClockReading) {
  const testing::TempDir dir;
  const std::string data = dir.write("data.txt", testing::data_file(testing::test_shapes()[0].data));
  for (const ClockReading clock : {ClockReading{1781568000, 250}, ClockReading{1700000000, 999}}) {
    const std::string interactive = (dir.path() / "interactive.txt").string();
    std::istringstream in(data + "\n" + interactive + "\n\n");
    std::ostringstream out, err;
    ASSERT_EQ(run_richnull(in, out, err, clock), 0) << err.str();

    const std::string seed = std::to_string(seed_word(clock));
    const auto r = testing::run_process(RICHNULL_BATCH_BINARY,
                                        {"--method", "classic", "--seed", seed, data, "batch.txt"}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "seed: " + seed + "\n6  species read from file.\ntotal abundance for all species combined is 30\n");
    const std::string expected = dir.read("interactive.txt");
    EXPECT_EQ(lines(expected), 10001u);
    EXPECT_EQ(dir.read("batch.txt"), expected);
  }
}

}  // namespace
}  // namespace richnull::sampling
