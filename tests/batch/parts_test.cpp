// richnull-batch's shares of a run, the files they join into, and stopped runs continued:
// the real program, its files compared byte for byte with a single uninterrupted run.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::RunningProcess;
using testing::TempDir;

const std::string meadow = RICHNULL_EXAMPLES "/meadow.txt";

class Parts : public ::testing::Test {
 protected:
  ProcessResult run(std::vector<std::string> args) const {
    args.insert(args.begin(), "-q");
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  }
  // The results file of one uninterrupted run of the meadow.
  std::string single(const std::string& iterations, const std::string& seed) const {
    const ProcessResult r = run({"-n", iterations, "-s", seed, meadow, "single.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    return dir.read("single.txt");
  }
  // Waits, a minute at most, until the file has grown past `bytes`.
  bool grows_past(const std::string& name, std::uintmax_t bytes) const {
    for (int i = 0; i < 6000; ++i) {
      std::error_code missing;
      const std::uintmax_t size = std::filesystem::file_size(dir.path() / name, missing);
      if (!missing && size > bytes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  static std::int64_t lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }
  // The first `count` lines of text.
  static std::string head(const std::string& text, std::int64_t count) {
    std::size_t end = 0;
    for (std::int64_t i = 0; i < count; ++i) end = text.find('\n', end) + 1;
    return text.substr(0, end);
  }
  TempDir dir;
};

// 1000 iterations are 16 chunks: parts of one and of several chunks, uneven shares, and
// more parts than chunks, each part on its own number of threads.
TEST_F(Parts, PartsJoinedInOrderAreTheSingleRunForAnyNumberOfParts) {
  const std::string whole = single("1000", "31");
  for (const int parts : {1, 2, 3, 7, 16, 20}) {
    std::string joined;
    for (int k = 1; k <= parts; ++k) {
      const std::string part = std::to_string(k) + "/" + std::to_string(parts);
      const ProcessResult r =
          run({"-n", "1000", "-s", "31", "-j", std::to_string(1 + k % 3), "--part", part, meadow, "part.txt"});
      ASSERT_EQ(r.status, 0) << part << ": " << r.err;
      const std::string text = dir.read("part.txt");
      // Only part 1 has the header; shares differ by one chunk at most.
      EXPECT_EQ(text.rfind("SAMPLE_1 ", 0) == 0, k == 1) << part;
      EXPECT_LE(lines(text) - (k == 1 ? 1 : 0), (16 / parts + 1) * 64) << part;
      joined += text;
    }
    EXPECT_EQ(joined, whole) << parts << " parts";
  }
}

// Shares and continuations that cannot be made: status 2, the reason, and no file.
TEST_F(Parts, SharesThatCannotBeMadeAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--part", "0/3"}, "--part: takes K/N, share K of N, with 1 <= K <= N: not \"0/3\""},
      {{"--part", "4/3"}, "not \"4/3\""},
      {{"--part", "1/0"}, "not \"1/0\""},
      {{"--part", "1/3/4"}, "not \"1/3/4\""},
      {{"--part", "2"}, "not \"2\""},
      {{"--part", "2/3", "-m", "classic", "-s", "-5"}, "--part: the classic method is one generator stream"},
      {{"--part", "2/3", "--summary", "s.tsv"}, "--part: a part holds only a share of the run"},
      {{"--part", "1/2", "--reuse", "--summary", "-"}, "--part: --reuse places nothing"},
      {{"--resume"}, "--resume: needs --seed"},
      {{"--resume", "-s", "1", "--reuse", "--summary", "-"}, "--resume: --reuse places nothing"},
      {{"--part", "1/2", "--exact-only", "--summary", "-"}, "--part: --exact-only places nothing"},
      {{"--resume", "-s", "1", "--exact-only", "--summary", "-"}, "--resume: --exact-only places nothing"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {meadow, "out.txt"});
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << ": " << r.err;
    EXPECT_FALSE(dir.exists("out.txt")) << c.message;
  }
  EXPECT_NE(run({"--resume", "-s", "1", meadow, "-"}).err.find("--resume: continues a results file"),
            std::string::npos);
  EXPECT_NE(run({meadow, "a.txt", "b.txt"}).err.find("only --reuse reads more than one results file"),
            std::string::npos);
}

// --reuse reads the parts as the one file they make, and warns about a row count that is
// not the run's -n.
TEST_F(Parts, ReuseSummarisesThePartsAsOneFileAndWarnsOfAnotherRowCount) {
  ASSERT_EQ(run({"-n", "300", "-s", "8", meadow, "whole.txt", "--summary", "whole.tsv"}).status, 0);
  for (const char* k : {"1", "2", "3"}) {
    ASSERT_EQ(run({"-n", "300", "-s", "8", "--part", std::string(k) + "/3", meadow, std::string("p") + k}).status, 0);
  }
  const ProcessResult parts = run({"-n", "300", "--reuse", "--summary", "-", meadow, "p1", "p2", "p3"});
  EXPECT_EQ(parts.status, 0) << parts.err;
  EXPECT_EQ(parts.err.find("warning"), std::string::npos) << parts.err;
  EXPECT_EQ(parts.out, dir.read("whole.tsv"));

  const ProcessResult one = run({"-n", "100", "--reuse", "--summary", "-", meadow, "whole.txt"});
  EXPECT_NE(one.err.find("warning: results file \"whole.txt\" holds 300 rows, not the 100 of -n 100\n"),
            std::string::npos)
      << one.err;
  // A part that repeats the header is not a continuation, record or none.
  std::filesystem::remove(dir.path() / "whole.txt.run.tsv");
  const ProcessResult twice = run({"-n", "600", "--reuse", "--summary", "-", meadow, "whole.txt", "whole.txt"});
  EXPECT_EQ(twice.status, 1);
  EXPECT_NE(twice.err.find("results file \"whole.txt\", line 1, column 1 (SAMPLE_1): \"SAMPLE_1\" is not a count"),
            std::string::npos)
      << twice.err;
}

// The run records beside the files tell which run and part made each: --reuse stops at
// a missing, repeated or misordered part, another seed or another data set, naming both
// values, and reads files without a record with a note.
TEST_F(Parts, ReuseChecksThePartsAgainstTheirRunRecords) {
  for (const char* k : {"1", "2", "3"}) {
    ASSERT_EQ(run({"-n", "300", "-s", "8", "--part", std::string(k) + "/3", meadow, std::string("p") + k}).status, 0);
  }
  ASSERT_EQ(run({"-n", "300", "-s", "9", "--part", "2/3", meadow, "other-seed"}).status, 0);
  dir.write("small.txt", "samples 2\n3 4\nspecies\na 3\nb 4\n");
  ASSERT_EQ(run({"-n", "300", "-s", "8", "--part", "2/3", "small.txt", "other-data"}).status, 0);
  const struct {
    std::vector<std::string> files;
    std::string message;
  } refused[] = {
      {{"p1", "p2"},
       "the results files are 2 of the 3 parts of their run: give its parts in order, 1/3 to 3/3, each "
       "once"},
      {{"p1", "p3", "p2"}, "results file \"p3\" is part 3/3 of its run but comes 2nd: give its parts in order"},
      {{"p1", "p2", "p2", "p3"}, "results file \"p2\" is part 2/3 of its run but comes 3rd"},
      {{"p1", "other-seed", "p3"}, "results file \"other-seed\" is of another run than \"p1\": seed 9, not 8"},
      {{"p1", "other-data", "p3"},
       "results file \"other-data\" was made from another data set: its run record says "
       "fnv1a64:"},
  };
  for (const auto& c : refused) {
    std::vector<std::string> args = {"-n", "300", "--reuse", "--summary", "-", meadow};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // Without its record a part is read, with a note.
  std::filesystem::remove(dir.path() / "p2.run.tsv");
  const ProcessResult noted = testing::run_process(
      RICHNULL_BATCH_BINARY, {"-n", "300", "--reuse", "--summary", "s.tsv", meadow, "p1", "p2", "p3"}, "", dir.path());
  EXPECT_EQ(noted.status, 0) << noted.err;
  EXPECT_NE(noted.err.find("note: results file \"p2\" has no run record beside it; its data set, seed and part could "
                           "not be checked\n"),
            std::string::npos)
      << noted.err;
}

// Whatever a stopped run left, --resume finishes the very file of an uninterrupted run:
// the file cut anywhere, in the header, in a row, on a chunk's end, or not at all.
TEST_F(Parts, ResumeFinishesAFileCutAnywhereIntoTheUninterruptedRun) {
  const std::string whole = single("300", "5");
  const std::size_t header = whole.find('\n') + 1;
  const std::size_t chunk = head(whole, 65).size();  // the header and 64 rows
  const std::vector<std::size_t> cuts = {0,     header / 2, header,           header + 7,
                                         chunk, chunk + 20, whole.size() - 1, whole.size()};
  for (const std::size_t cut : cuts) {
    dir.write("out.txt", whole.substr(0, cut));
    const ProcessResult r = run({"-n", "300", "-s", "5", "--resume", meadow, "out.txt"});
    EXPECT_EQ(r.status, 0) << cut << ": " << r.err;
    EXPECT_EQ(dir.read("out.txt"), whole) << cut;
  }
  // A part after the first, which has no header, and a part of the classic method, which
  // replays its stream.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-n", "300", "-s", "5", "--part", "2/2"},
                                               std::vector<std::string>{"-n", "150", "-s", "-9", "-m", "classic"}}) {
    std::vector<std::string> full = args;
    full.insert(full.end(), {meadow, "part.txt"});
    ASSERT_EQ(run(full).status, 0);
    const std::string part = dir.read("part.txt");
    dir.write("part.txt", part.substr(0, head(part, 100).size() + 3));
    full.insert(full.end() - 2, "--resume");
    EXPECT_EQ(run(full).status, 0) << args[5];
    EXPECT_EQ(dir.read("part.txt"), part) << args[5];
  }
}

// A file that is not this run's is refused and left as it was.
TEST_F(Parts, ResumeRefusesAFileOfAnotherRunAndLeavesItAlone) {
  const std::string other_seed = single("300", "6");
  const std::string other_data = "SAMPLE_1 SAMPLE_2 \n1 2 \n";
  struct Case {
    std::string contents;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {other_seed, {"-n", "300", "-s", "5"}, "results file \"out.txt\" is not continued: its last rows are not those"},
      {head(other_seed, 130), {"-n", "300", "-s", "5", "--part", "1/2"}, "its last rows are not those"},
      {other_data, {"-n", "300", "-s", "5"}, "results file \"out.txt\", line 1: not the header of this data file"},
      {head(other_seed, 200), {"-n", "100", "-s", "6"}, "holds 199 rows, more than the 100 of this run"},
  };
  for (const Case& c : cases) {
    dir.write("out.txt", c.contents);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--resume", meadow, "out.txt"});
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("out.txt"), c.contents) << c.message;
  }
}

// A file that holds fewer rows than a chunk, or no complete row, is checked too: a part
// after the first has no header to show whose the file is, so its rows must be the
// beginning of the part's own; anything else (notes, random bytes, another seed's rows)
// is refused and left as it was.
TEST_F(Parts, ResumeRefusesAShortFileItCannotProveAndLeavesItAlone) {
  const std::vector<std::string> part = {"-n", "300", "-s", "5", "--part", "2/2"};
  std::vector<std::string> make = part;
  make.insert(make.end(), {meadow, "part.txt"});
  ASSERT_EQ(run(make).status, 0);
  const std::string own = dir.read("part.txt");
  make[3] = "6";
  ASSERT_EQ(run(make).status, 0);
  const std::string other_seed = dir.read("part.txt");
  std::string random_bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 3000; ++i) {
    state = state * 1664525U + 1013904223U;
    random_bytes += static_cast<char>(state >> 24);
  }
  const struct {
    std::string contents;
    std::string message;
  } refused[] = {
      {"notes on the meadow\nto be kept\n", "its last rows are not those of this data file at seed 5"},
      {random_bytes, "results file \"out.txt\" is not continued"},
      {head(other_seed, 10), "its last rows are not those of this data file at seed 5"},
      {"no line break", "holds no complete row to check against this run"},
  };
  for (const auto& c : refused) {
    dir.write("out.txt", c.contents);
    std::vector<std::string> args = part;
    args.insert(args.end(), {"--resume", meadow, "out.txt"});
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("out.txt"), c.contents) << c.message;
  }
  // Its own first rows, cut anywhere before a chunk's end, are continued.
  for (const std::int64_t rows : {1, 10, 63}) {
    dir.write("out.txt", head(own, rows) + "1 2");
    std::vector<std::string> args = part;
    args.insert(args.end(), {"--resume", meadow, "out.txt"});
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 0) << rows << ": " << r.err;
    EXPECT_EQ(dir.read("out.txt"), own) << rows;
  }
}

// --resume says where it takes the file up, and counts rows as the readers do: blank
// lines at the end are none.
TEST_F(Parts, ResumeSaysWhereItResumesAndPassesOverBlankLinesAtTheEnd) {
  const std::string whole = single("300", "5");
  const auto resume = [&](const std::string& contents) {
    dir.write("out.txt", contents);
    dir.write("out.txt.run.tsv", dir.read("single.txt.run.tsv"));
    return testing::run_process(RICHNULL_BATCH_BINARY, {"-n", "300", "-s", "5", "--resume", meadow, "out.txt"}, "",
                                dir.path());
  };
  const std::string report = "seed: 5\n40  species read from file.\ntotal abundance for all species combined is 1143\n";
  const ProcessResult cut = resume(head(whole, 1 + 130));
  EXPECT_EQ(cut.status, 0) << cut.err;
  EXPECT_EQ(cut.err, report + "resuming at 129 of 300: results file \"out.txt\" holds 128 iterations of this run\n");
  EXPECT_EQ(dir.read("out.txt"), whole);
  const ProcessResult blank = resume(whole + "\n \n");
  EXPECT_EQ(blank.status, 0) << blank.err;
  EXPECT_EQ(blank.err, report + "results file \"out.txt\" already holds the 300 iterations of this run\n");
  EXPECT_EQ(dir.read("out.txt"), whole);
}

// SIGINT and SIGTERM stop the run after the chunk it is writing: whole chunks only, the
// count on standard error, and the shell's status for the signal.
TEST_F(Parts, ASignalStopsTheRunAfterWholeChunksAndSaysWhatTheFileHolds) {
  for (const int signal : {SIGINT, SIGTERM}) {
    std::filesystem::remove(dir.path() / "out.txt");
    RunningProcess running(RICHNULL_BATCH_BINARY, {"-q", "-n", "1000000000", "-s", "12", meadow, "out.txt"},
                           dir.path());
    ASSERT_TRUE(grows_past("out.txt", 10000));
    running.send(signal);
    const ProcessResult r = running.wait();
    EXPECT_EQ(r.status, 128 + signal) << r.err;
    const std::string text = dir.read("out.txt");
    const std::int64_t rows = lines(text) - 1;
    EXPECT_EQ(rows % 64, 0);
    EXPECT_EQ(r.err, "seed: 12\nstopped by " + std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") +
                         ": results file \"out.txt\" holds " + std::to_string(rows) +
                         " of its 1000000000 iterations; --resume with seed 12 continues it\n");
    EXPECT_EQ(text, single(std::to_string(rows), "12"));
  }
}

// A run killed outright, resumed with the same command, and stopped again: the file is
// that of an uninterrupted run as long.
TEST_F(Parts, AKilledRunResumesWhereItsWholeChunksEnd) {
  const std::vector<std::string> command = {"-q", "-n", "1000000000", "-s", "21", "-j", "2", meadow, "out.txt"};
  {
    RunningProcess running(RICHNULL_BATCH_BINARY, command, dir.path());
    ASSERT_TRUE(grows_past("out.txt", 20000));
    running.send(SIGKILL);
    EXPECT_EQ(running.wait().signal, SIGKILL);
  }
  const std::uintmax_t killed_size = std::filesystem::file_size(dir.path() / "out.txt");
  std::vector<std::string> resumed = command;
  resumed.insert(resumed.end() - 2, "--resume");
  RunningProcess running(RICHNULL_BATCH_BINARY, resumed, dir.path());
  ASSERT_TRUE(grows_past("out.txt", killed_size + 20000));
  running.send(SIGTERM);
  const ProcessResult r = running.wait();
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
  const std::string text = dir.read("out.txt");
  EXPECT_EQ(text, single(std::to_string(lines(text) - 1), "21"));
}

}  // namespace
}  // namespace richnull::batch
