// richnull-batch run as a program: options, streams, exit statuses and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::TempDir;

const std::string report = "2  species read from file.\ntotal abundance for all species combined is 7\n";

class BatchProgram : public ::testing::Test {
 protected:
  BatchProgram() {
    dir.write("data.txt", "samples 2 3 4\nspecies a 3 b 4\n");
    dir.write("mismatch.txt", "samples 2 3 4\nspecies a 3 b 5\n");
  }
  ProcessResult run(const std::vector<std::string>& args) const {
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  }
  static std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  }
  TempDir dir;
};

TEST_F(BatchProgram, WritesTheResultsFileAndTheSeedAndTheReportOnStandardError) {
  const ProcessResult r = run({"-n", "5", "-s", "42", "data.txt", "results.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "seed: 42\n" + report);
  const std::string results = dir.read("results.txt");
  EXPECT_EQ(results.substr(0, results.find('\n') + 1), "SAMPLE_1 SAMPLE_2 \n");
  EXPECT_EQ(lines(results), 6u);
}

TEST_F(BatchProgram, DashWritesTheResultsToStandardOutputAndQuietLeavesOnlyTheSeed) {
  for (const char* method : {"fast", "classic"}) {
    const ProcessResult r = run({"--method", method, "-q", "-n", "3", "-s", "7", "data.txt", "-"});
    EXPECT_EQ(r.status, 0) << method;
    EXPECT_EQ(r.err, "seed: 7\n") << method;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "SAMPLE_1 SAMPLE_2 \n");
    EXPECT_EQ(lines(r.out), 4u);
    EXPECT_FALSE(dir.exists("-"));
  }
}

// The seed written on standard error repeats the run; a thread count changes nothing.
TEST_F(BatchProgram, ARunFromTheClockIsRepeatedByItsSeedOnAnyNumberOfThreads) {
  const ProcessResult first = run({"-q", "-n", "300", "-j", "2", "data.txt", "first.txt"});
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.err.rfind("seed: ", 0), 0u);
  const std::string seed = first.err.substr(6, first.err.size() - 7);
  for (const char* threads : {"1", "3"}) {
    ASSERT_EQ(run({"-q", "-n", "300", "-j", threads, "-s", seed, "data.txt", "again.txt"}).status, 0);
    EXPECT_EQ(dir.read("again.txt"), dir.read("first.txt")) << threads;
  }
}

TEST_F(BatchProgram, HelpAndVersionGoToStandardOutputWithStatus0) {
  const ProcessResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: richnull-batch [OPTIONS] DATAFILE RESULTSFILE"), std::string::npos) << help.out;
  for (const char* option : {"--iterations", "--seed", "--method", "--threads", "--quiet", "--version"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const ProcessResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "richnull-batch " RICHNULL_VERSION "\n");
}

// Usage errors: status 2, a message naming the problem, and no results file.
TEST_F(BatchProgram, UsageErrorsEndWithStatus2BeforeAnythingIsWritten) {
  const std::vector<std::vector<std::string>> cases = {
      {"-n", "0", "data.txt", "results.txt"},
      {"-n", "ten", "data.txt", "results.txt"},
      {"-j", "0", "data.txt", "results.txt"},
      {"-m", "slow", "data.txt", "results.txt"},
      {"--frobnicate", "data.txt", "results.txt"},
      {"data.txt"},
      {"data.txt", "results.txt", "extra"},
      {"-s", "-1", "data.txt", "results.txt"},
      {"-s", "18446744073709551616", "data.txt", "results.txt"},
      {"-s", "12x", "data.txt", "results.txt"},
      {"-m", "classic", "-s", "2147483648", "data.txt", "results.txt"},
      {"-m", "classic", "-s", "-2147483649", "data.txt", "results.txt"},
  };
  for (const auto& args : cases) {
    const ProcessResult r = run(args);
    std::string shown;
    for (const std::string& a : args) shown += a + ' ';
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("Run with --help for more information."), std::string::npos) << shown << ": " << r.err;
    EXPECT_NE(r.err.rfind("seed: ", 0), 0u) << shown;  // no run, so no seed line
    EXPECT_FALSE(dir.exists("results.txt")) << shown;
  }
  // The extremes are seeds.
  EXPECT_EQ(run({"-q", "-n", "1", "-s", "18446744073709551615", "data.txt", "-"}).status, 0);
  EXPECT_EQ(run({"-q", "-n", "1", "-m", "classic", "-s", "-2147483648", "data.txt", "-"}).status, 0);
}

struct Failure {
  std::vector<std::string> args;
  std::string err;  // after the seed line
  bool createsresults;
};

// Data and output errors: status 1 and the interactive program's message on standard
// error without its request to hit Enter.
TEST_F(BatchProgram, DataAndOutputErrorsEndWithStatus1AndTheMessage) {
  const std::vector<Failure> failures = {
      {{"nosuchfile.txt", "results.txt"}, "ERROR: Data input file could not be openned.  Program terminated.\n", false},
      {{"mismatch.txt", "results.txt"},
       "2  species read from file.\ntotal abundance for all species combined is 8\n"
       "Error - your sample abundances do not match the overall abundance\nSum of sample abundances = 7\n"
       "Sum of species abundances = 8\n\nPlease correct file data and re-run program\n",
       false},
      {{"data.txt", "nosuchfolder/results.txt"}, report + "couldn't open output file\n", false},
      {{"data.txt", "/dev/full"}, report + "couldn't write output file\n", false},
  };
  for (const Failure& f : failures) {
    for (const char* method : {"fast", "classic"}) {
      std::vector<std::string> args{"-m", method, "-s", "3"};
      args.insert(args.end(), f.args.begin(), f.args.end());
      const ProcessResult r = run(args);
      EXPECT_EQ(r.status, 1) << f.args[0] << " " << f.args[1];
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "seed: 3\n" + f.err);
      EXPECT_FALSE(dir.exists("results.txt"));
    }
  }
}

}  // namespace
}  // namespace richnull::batch
