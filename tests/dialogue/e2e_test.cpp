// The complete program, from the prompts to the last row of the results file: in-process
// at fixed clock readings, and through the real binary where the rows do not depend on
// the clock.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "data/dataset.h"
#include "dialogue/run.h"
#include "golden/golden.h"
#include "random/seed.h"
#include "reference/literal_placement.h"
#include "reference/plain_ran2.h"
#include "support/console.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull {
namespace {

constexpr ClockReading fixedclock{1781568000, 250};

std::string report(int actspp, int totind) {
  return std::to_string(actspp) + "  species read from file.\n" + "total abundance for all species combined is " +
         std::to_string(totind) + "\n";
}

std::string progress() {
  std::string p;
  for (int i = 0; i < 10000; ++i) p += std::to_string(i) + ' ';
  return p;
}

std::string repeated(const std::string& line, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += line;
  return all;
}

std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

using testing::Console;
using testing::prompts;

// Runs the program in-process at a fixed clock reading unless another is given.
Console run(const std::string& input, ClockReading clock = fixedclock) { return testing::run_console(input, clock); }

// Two samples of size 1, one group of both, one species of abundance 2: the only data set
// whose rows do not depend on the draws, so the binary's own clock does not matter.
const std::string pairdata = "samples 2 1 1\ngroups 1 2\nspecies\nonly 2\n";
const std::string pairresults = "SAMPLE_1 SAMPLE_2 GROUP_1 \n" + repeated("1 1 1 \n", 10000);

TEST(EndToEnd, ThreeSamplesNoGroupsMatchesTheReferenceRowForRow) {
  const testing::TempDir dir;
  const std::string data = dir.write("three.txt", "samples 3\n2 1 3\nspecies\na 3\nb 2\nc 1\n");
  const std::string results = (dir.path() / "three-out.txt").string();

  const Console c = run(data + "\n" + results + "\n");
  EXPECT_EQ(c.out, prompts + report(3, 6) + progress());
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.status, 0);

  DataSet set;
  set.actsites = 3;
  set.tmpfill = {2, 1, 3};
  set.totind2 = 6;
  set.actspp = 3;
  set.name = {{"a"}, {"b"}, {"c"}};
  set.abund = {3, 2, 1};
  set.totind = 6;
  std::string expected = "SAMPLE_1 SAMPLE_2 SAMPLE_3 \n";
  std::int32_t first = seed_word(fixedclock);
  reference::PlainRan2 ran2;
  for (int iter = 0; iter < 10000; ++iter) {
    const RichnessRow row = reference::literal_placement(set, ran2, &first);
    for (const std::int32_t n : row.siterich) expected += std::to_string(n) + ' ';
    expected += '\n';
  }
  EXPECT_EQ(slurp(results), expected);
}

TEST(EndToEnd, RowsThatCannotVary) {
  struct Case {
    const char* what;
    std::string data;
    std::string out;
    std::string results;
  };
  for (const Case& c : {
           Case{"two samples of size 1 in one group", pairdata, report(1, 2), pairresults},
           Case{"no samples and no groups", "none\nspecies\nabsent 0\n", report(1, 0), repeated("\n", 10001)},
       }) {
    const testing::TempDir dir;
    const std::string data = dir.write("data.txt", c.data);
    const std::string results = (dir.path() / "out.txt").string();
    const Console r = run(data + "\n" + results + "\n");
    EXPECT_EQ(r.out, prompts + c.out + progress()) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(slurp(results), c.results) << c.what;
  }
}

TEST(EndToEnd, ExistingResultsFileIsEmptiedFirst) {
  const testing::TempDir dir;
  const std::string data = dir.write("data.txt", pairdata);
  // Longer than the new contents, so that leftovers past the end would show.
  const std::string results = dir.write("out.txt", repeated("old row 9 9 9 9 9 9 9\n", 20000));
  ASSERT_EQ(run(data + "\n" + results + "\n").status, 0);
  EXPECT_EQ(slurp(results), pairresults);
}

TEST(EndToEnd, ResultsFileMayNameTheDataFile) {
  const testing::TempDir dir;
  const std::string data = dir.write("data.txt", pairdata);
  const Console c = run(data + "\n" + data + "\n");
  EXPECT_EQ(c.out, prompts + report(1, 2) + progress());
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(slurp(data), pairresults);
}

TEST(EndToEnd, ResultsFileThatCannotBeCreated) {
  // The creation is reported and passed over; the first append fails as well and ends the
  // run at once, after the first progress number, without waiting for a key.
  const testing::TempDir dir;
  const std::string data = dir.write("data.txt", pairdata);
  const std::string results = (dir.path() / "no-such-folder" / "out.txt").string();
  const Console c = run(data + "\n" + results + "\nunread\n");
  EXPECT_EQ(c.out, prompts + report(1, 2) + "0 ");
  EXPECT_EQ(c.err, "couldn't open output file\ncouldn't open output file\n");
  EXPECT_EQ(c.rest, "unread\n");
  EXPECT_EQ(c.status, 1);
}

TEST(EndToEnd, FullDiskEndsTheRunAtTheHeader) {
  // A header that cannot be written ends the run before the first iteration, without a
  // wait, instead of going on with rows that would be lost.
  const testing::TempDir dir;
  const std::string data = dir.write("data.txt", pairdata);
  const Console c = run(data + "\n/dev/full\nunread\n");
  EXPECT_EQ(c.out, prompts + report(1, 2));
  EXPECT_EQ(c.err, "couldn't write output file\n");
  EXPECT_EQ(c.rest, "unread\n");
  EXPECT_EQ(c.status, 1);
}

TEST(EndToEnd, AResultsFileThatAnotherRunHoldsIsLeftAlone) {
  // Another run's lock, as the program takes it for its whole run: the second run reports
  // the results file and ends before it empties it, without a wait.
  const testing::TempDir dir;
  dir.write("data.txt", pairdata);
  const std::string results = dir.write("out.txt", "SAMPLE_1 SAMPLE_2 GROUP_1 \n1 1 1 \n");
  const int held = open(results.c_str(), O_RDWR);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const auto r = testing::run_process(RICHNULL_BINARY, {}, "data.txt\nout.txt\nunread\n", dir.path());
  close(held);
  EXPECT_EQ(r.out, prompts + report(1, 2));
  EXPECT_EQ(r.err, "couldn't open output file\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(slurp(results), "SAMPLE_1 SAMPLE_2 GROUP_1 \n1 1 1 \n");
}

TEST(EndToEnd, GoldenRunByteForByte) {
  // The golden file was written by the literal reference of the placement at this clock
  // reading (tests/golden/make_golden.cpp), not by the program.
  const testing::TempDir dir;
  const std::string data = std::string(RICHNULL_GOLDEN) + "/" + golden::data_file;
  const std::string results = (dir.path() / "golden-out.txt").string();
  const Console c = run(data + "\n" + results + "\n", golden::clock);
  EXPECT_EQ(c.out, prompts + report(8, 40) + progress());
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.status, 0);
  const std::string expected = slurp(std::string(RICHNULL_GOLDEN) + "/" + golden::results_file);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(slurp(results) == expected) << "results differ from " << golden::results_file;
}

TEST(EndToEnd, Binary) {
  const testing::TempDir dir;
  dir.write("data.txt", pairdata);

  const auto full = testing::run_process(RICHNULL_BINARY, {}, "data.txt\nout.txt\n", dir.path());
  EXPECT_EQ(full.out, prompts + report(1, 2) + progress());
  EXPECT_EQ(full.err, "");
  EXPECT_EQ(full.status, 0);
  EXPECT_EQ(dir.read("out.txt"), pairresults);

  const auto devfull = testing::run_process(RICHNULL_BINARY, {}, "data.txt\n/dev/full\n", dir.path());
  EXPECT_EQ(devfull.out, prompts + report(1, 2));
  EXPECT_EQ(devfull.err, "couldn't write output file\n");
  EXPECT_EQ(devfull.status, 1);
}

// A disk that fills mid-row, as a file-size limit gives it: the file is cut back to its
// last whole row before the message, which, with the status, stays the same.
TEST(EndToEnd, AFailedAppendLeavesOnlyWholeRows) {
  const testing::TempDir dir;
  dir.write("data.txt", pairdata);
  const auto limit_file_size = [] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit size{5000, 5000};
    setrlimit(RLIMIT_FSIZE, &size);
  };
  const auto r = testing::run_process(RICHNULL_BINARY, {}, "data.txt\nout.txt\n", dir.path(), limit_file_size);
  EXPECT_EQ(r.err, "couldn't write output file\n");
  EXPECT_EQ(r.status, 1);
  // 27 bytes of header and 710 rows of 7 fit in 5000 bytes; the 711th would not.
  EXPECT_EQ(dir.read("out.txt"), "SAMPLE_1 SAMPLE_2 GROUP_1 \n" + repeated("1 1 1 \n", 710));
}

}  // namespace
}  // namespace richnull
