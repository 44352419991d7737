#include "sampling/methods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "data/run_error.h"
#include "dialogue/run.h"
#include "random/seed.h"
#include "sampling/chunk_runner.h"
#include "support/datasets.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::sampling {
namespace {

Seed seeds(std::uint64_t fast, std::int32_t classic) {
  Seed seed;
  seed.fast = fast;
  seed.classic = classic;
  return seed;
}

// The rows of a request, checking the sink's contract on the way: ready once before any
// rows, blocks that end on chunk boundaries or at the end, and done counting up to the
// size of the range.
std::string rows_of(const DataSet& data, const RunRequest& request) {
  std::string rows;
  int readies = 0;
  std::int64_t last_done = 0;
  RowSink sink;
  sink.ready = [&] { ++readies; };
  sink.take = [&](std::string_view text, std::int64_t done) {
    EXPECT_EQ(readies, 1);
    EXPECT_GT(done, last_done);
    const std::int64_t end = request.range.first + done;
    EXPECT_TRUE(end % chunk_iterations == 0 || done == request.range.size()) << end;
    last_done = done;
    rows += text;
    return true;
  };
  EXPECT_TRUE(run_placements(data, request, sink));
  EXPECT_EQ(readies, 1);
  EXPECT_EQ(last_done, request.range.size());
  return rows;
}

std::size_t lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Lines first ... end - 1 of text.
std::string line_range(const std::string& text, std::int64_t first, std::int64_t end) {
  std::size_t from = 0;
  for (std::int64_t i = 0; i < first; ++i) from = text.find('\n', from) + 1;
  std::size_t to = from;
  for (std::int64_t i = first; i < end; ++i) to = text.find('\n', to) + 1;
  return text.substr(from, to - from);
}

// The rows depend on the seed and the data alone: any number of threads, any split of
// the last chunk, for both strategies.
TEST(RunPlacements, FastRowsAreTheSameForAnyNumberOfThreads) {
  for (const auto& shape : {testing::test_shapes()[0], testing::test_shapes()[5]}) {
    SCOPED_TRACE(shape.name);
    const std::int64_t iterations = 20 * chunk_iterations + 17;
    const std::string one = rows_of(shape.data, {Method::fast, seeds(424242, 0), {0, iterations}, 1});
    EXPECT_EQ(lines(one), static_cast<std::size_t>(iterations));
    for (const int threads : {2, 3, 8}) {
      EXPECT_EQ(rows_of(shape.data, {Method::fast, seeds(424242, 0), {0, iterations}, threads}), one) << threads;
    }
    // A shorter run is the beginning of a longer one.
    EXPECT_EQ(rows_of(shape.data, {Method::fast, seeds(424242, 0), {0, 100}, 2}), line_range(one, 0, 100));
    EXPECT_NE(rows_of(shape.data, {Method::fast, seeds(424243, 0), {0, iterations}, 2}), one);
  }
}

// Any range of either method holds the same rows as that stretch of the whole run: the
// fast method starts from the chunks' own generators, the classic one replays its stream.
TEST(RunPlacements, ARangeIsThatStretchOfTheWholeRun) {
  const DataSet data = testing::test_shapes()[0].data;
  const std::int64_t iterations = 5 * chunk_iterations + 9;
  const std::vector<IterationRange> ranges = {
      {0, iterations},
      {chunk_iterations, 3 * chunk_iterations},  // whole chunks
      {70, 200},                                 // starting and ending inside chunks
      {4 * chunk_iterations, iterations},        // the short last chunk
      {iterations - 1, iterations},
      {100, 100},  // empty: ready, and no rows
  };
  for (const Method method : {Method::fast, Method::classic}) {
    const Seed seed = seeds(77, -1781567750);
    const std::string whole = rows_of(data, {method, seed, {0, iterations}, 2});
    ASSERT_EQ(lines(whole), static_cast<std::size_t>(iterations));
    for (const IterationRange& range : ranges) {
      for (const int threads : {1, 3}) {
        EXPECT_EQ(rows_of(data, {method, seed, range, threads}), line_range(whole, range.first, range.end))
            << (method == Method::fast ? "fast " : "classic ") << range.first << "-" << range.end << " on " << threads;
      }
    }
  }
}

TEST(RunPlacements, StopsWhenTheSinkRefusesAndPassesOnWhatReadyThrows) {
  const DataSet data = testing::test_shapes()[0].data;
  for (const Method method : {Method::fast, Method::classic}) {
    const RunRequest request{method, seeds(1, -5), {0, 1000 * chunk_iterations}, 2};
    int calls = 0;
    RowSink stopping;
    stopping.take = [&](std::string_view, std::int64_t) { return ++calls < 3; };
    EXPECT_FALSE(run_placements(data, request, stopping));
    EXPECT_EQ(calls, 3);

    RowSink refusing;
    refusing.ready = [] { throw RunError(RunError::Problem::output_file, "no file"); };
    refusing.take = [&](std::string_view, std::int64_t) {
      ADD_FAILURE() << "rows after a failed ready";
      return true;
    };
    EXPECT_THROW(run_placements(data, request, refusing), RunError);
  }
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
