// richnull-batch run as a program: options, streams, exit statuses and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::TempDir;

// The two lines the program writes on standard error after the seed line for data.txt, including
// the double space after "2"; the total of 7 is a's 3 plus b's 4, which equals the sample sizes 3
// plus 4.
const std::string report = "2  species read from file.\ntotal abundance for all species combined is 7\n";

// Each test gets a fresh TempDir holding these inputs, and every run uses it as the working
// directory, so relative names in the arguments resolve there.
class BatchProgram : public ::testing::Test {
 protected:
  BatchProgram() {
    // Two samples of sizes 3 and 4 and two species of abundances 3 and 4; both sums are 7, as the
    // data file needs.
    dir.write("data.txt", "samples 2 3 4\nspecies a 3 b 4\n");
    // The same with b at 5: abundances add to 8 against sizes of 7, for the mismatch message.
    dir.write("mismatch.txt", "samples 2 3 4\nspecies a 3 b 5\n");
    dir.write("fraction.txt", "samples 2\n3 2.5\nspecies a 3 b 2\n");
    // The same data as data.txt, one value per line, but opening with the UTF-8 byte order mark.
    dir.write("marked.txt", "\xEF\xBB\xBFsamples 2\n3 4\nspecies\na 3\nb 4\n");
    // A directory, used both as a data file and as an output, to get the "Is a directory" errors.
    std::filesystem::create_directory(dir.path() / "folder");
  }
  ProcessResult run(const std::vector<std::string>& args) const {
    // Standard input is empty, and the process starts in the test's directory.
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  }
  // Counts newline characters, so with the header line this is 1 plus the number of iterations in
  // a results file.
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
  // The header names each sample followed by a space; with -n 5, the header plus one line per
  // iteration gives the 6 lines checked next.
  EXPECT_EQ(results.substr(0, results.find('\n') + 1), "SAMPLE_1 SAMPLE_2 \n");
  EXPECT_EQ(lines(results), 6u);
}

TEST_F(BatchProgram, DashWritesTheResultsToStandardOutputAndQuietLeavesOnlyTheSeed) {
  // Fast takes an unsigned seed and classic a negative one, as the usage-error cases below show.
  for (const auto& [method, seed] : {std::pair{"fast", "7"}, std::pair{"classic", "-7"}}) {
    const ProcessResult r = run({"--method", method, "-q", "-n", "3", "-s", seed, "data.txt", "-"});
    EXPECT_EQ(r.status, 0) << method;
    EXPECT_EQ(r.err, "seed: " + std::string(seed) + "\n") << method;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "SAMPLE_1 SAMPLE_2 \n");
    EXPECT_EQ(lines(r.out), 4u);
    // "-" means standard output, so no file of that name may appear.
    EXPECT_FALSE(dir.exists("-"));
  }
}

// The seed written on standard error repeats the run; a thread count changes nothing.
TEST_F(BatchProgram, ARunFromTheClockIsRepeatedByItsSeedOnAnyNumberOfThreads) {
  // No -s, so the seed comes from the clock and is read back from standard error.
  const ProcessResult first = run({"-q", "-n", "300", "-j", "2", "data.txt", "first.txt"});
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(first.err.rfind("seed: ", 0), 0u);
  // With -q the error stream is only "seed: N\n": for "seed: 42\n" (size 9), substr(6, 2) gives
  // "42".
  const std::string seed = first.err.substr(6, first.err.size() - 7);
  for (const char* threads : {"1", "3"}) {
    // The same seed on 1 and on 3 threads must give byte-for-byte the file written on 2.
    ASSERT_EQ(run({"-q", "-n", "300", "-j", threads, "-s", seed, "data.txt", "again.txt"}).status, 0);
    EXPECT_EQ(dir.read("again.txt"), dir.read("first.txt")) << threads;
  }
}

TEST_F(BatchProgram, HelpAndVersionGoToStandardOutputWithStatus0) {
  const ProcessResult help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: richnull-batch [OPTIONS] DATAFILE [RESULTSFILE]"), std::string::npos) << help.out;
  for (const char* option : {"--iterations", "--seed", "--method", "--threads", "--memory", "--quiet", "--version",
                             "--part", "--resume", "--format", "--sep", "--columns", "--groups", "--group-columns",
                             "--write-data", "--no-exact", "--exact-only", "--pmf", "--curve-points"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // Whole on a terminal of 80 columns, and pointing to the manual at the end.
  std::istringstream lines_of_help(help.out);
  // Every line of the help must fit in 80 columns.
  for (std::string line; std::getline(lines_of_help, line);) EXPECT_LE(line.size(), 80U) << line;
  EXPECT_TRUE(help.out.ends_with("\nThe whole manual, with examples: man richnull-batch\n")) << help.out;
  for (const char* flag : {"--version", "-V"}) {
    const ProcessResult version = run({flag});
    EXPECT_EQ(version.status, 0) << flag;
    // RICHNULL_VERSION is a string literal, joined to the text around it at compile time.
    EXPECT_EQ(version.out, "richnull-batch " RICHNULL_VERSION "\n") << flag;
  }
}

// A typing slip in an option, or in a value, is answered with the nearest one and the way
// to --help.
TEST_F(BatchProgram, AnUnknownOptionIsNamedWithTheNearestOne) {
  // Each case pairs arguments with the exact message that comes before the line pointing to
  // --help.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--iteratons", "5", "data.txt", "r.txt"}, "unknown option \"--iteratons\"; did you mean --iterations?\n"},
      {{"--sed=5", "data.txt", "r.txt"}, "unknown option \"--sed=5\"; did you mean --seed?\n"},
      {{"--sumary", "s.tsv", "data.txt", "r.txt"}, "unknown option \"--sumary\"; did you mean --summary?\n"},
      {{"--frobnicate", "data.txt", "r.txt"}, "unknown option \"--frobnicate\"\n"},
      // A slip in a value too.
      {{"--format", "site-rows", "data.txt", "r.txt"},
       "--format: \"site-rows\" is no format; did you mean sites-rows?\n"},
      {{"-m", "clasic", "data.txt", "r.txt"}, "--method: \"clasic\" is none of fast, classic; did you mean classic?\n"},
      {{"-m", "slow", "data.txt", "r.txt"}, "--method: \"slow\" is none of fast, classic\n"},
  };
  // A usage error exits with status 2 and must not create the results file.
  for (const auto& c : cases) {
    const ProcessResult r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err + "Run with --help for more information.\n");
    EXPECT_FALSE(dir.exists("r.txt"));
  }
}

// After --, a word that begins with - is a file name.
TEST_F(BatchProgram, ADataFileNamedLikeAnOptionIsReadAfterTheDoubleDash) {
  dir.write("-data.txt", "samples 2 3 4\nspecies a 3 b 4\n");
  // "--" ends the options, so both words starting with "-" are taken as file names; -n 2 gives a
  // header and 2 lines.
  const ProcessResult r = run({"-q", "-n", "2", "-s", "1", "--", "-data.txt", "-results.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines(dir.read("-results.txt")), 3u);
}

// Usage errors: status 2, a message naming the problem, and no results file.
TEST_F(BatchProgram, UsageErrorsEndWithStatus2BeforeAnythingIsWritten) {
  // Every case here must be refused as usage, before any run starts.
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
      // Numbers are whole words in decimal, and within what a run can take.
      {"-n", "0x10", "data.txt", "results.txt"},
      {"-n", "1e21", "data.txt", "results.txt"},
      {"-n", " 5", "data.txt", "results.txt"},
      {"-n", "5 ", "data.txt", "results.txt"},
      {"-n", "+5", "data.txt", "results.txt"},
      {"-n", "9223372036854775807", "data.txt", "results.txt"},
      {"-n", "1000000000000000001", "data.txt", "results.txt"},
      {"-j", "0x10", "data.txt", "results.txt"},
      {"-s", "", "data.txt", "results.txt"},
      {"-s", " 5", "data.txt", "results.txt"},
      // Classic seeds that the generator would start as it starts -1.
      {"-m", "classic", "-s", "0", "data.txt", "results.txt"},
      {"-m", "classic", "-s", "1", "data.txt", "results.txt"},
      {"-m", "classic", "-s", "2147483647", "data.txt", "results.txt"},
      {"-m", "classic", "-s", "-2147483648", "data.txt", "results.txt"},
      // The curve's sizes are a whole number of them, from 2 to 100000.
      {"--curve", "c.tsv", "--curve-points", "1", "data.txt", "results.txt"},
      {"--curve", "c.tsv", "--curve-points", "100001", "data.txt", "results.txt"},
      {"--curve", "c.tsv", "--curve-points", "0x10", "data.txt", "results.txt"},
      {"--curve", "c.tsv", "--curve-points", " 5", "data.txt", "results.txt"},
      // A plot is SVG, and its name says so.
      {"--plot", "plot.png", "data.txt", "results.txt"},
      {"--plot", "svg", "data.txt", "results.txt"},
      {"--memory", "0", "data.txt", "results.txt"},
      {"--memory", "2X", "data.txt", "results.txt"},
      {"--memory", "-1G", "data.txt", "results.txt"},
      {"--memory", "9000000000000T", "data.txt", "results.txt"},
  };
  for (const auto& args : cases) {
    const ProcessResult r = run(args);
    std::string shown;
    // Joins the arguments into one string so a failing case can be identified in the output.
    for (const std::string& a : args) shown += a + ' ';
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_NE(r.err.find("Run with --help for more information."), std::string::npos) << shown << ": " << r.err;
    // rfind at position 0 tests whether err starts with "seed: "; it must not, since the seed line
    // is written only once a run starts.
    EXPECT_NE(r.err.rfind("seed: ", 0), 0u) << shown;  // no run, so no seed line
    EXPECT_FALSE(dir.exists("results.txt")) << shown;
  }
  // The extremes are seeds.
  EXPECT_EQ(run({"-q", "-n", "1", "-s", "18446744073709551615", "data.txt", "-"}).status, 0);
  // For classic, -2147483647 and -1 are accepted, while 0, 1, 2147483647 and -2147483648 are
  // refused above.
  EXPECT_EQ(run({"-q", "-n", "1", "-m", "classic", "-s", "-2147483647", "data.txt", "-"}).status, 0);
  EXPECT_EQ(run({"-q", "-n", "1", "-m", "classic", "-s", "-1", "data.txt", "-"}).status, 0);
}

// A data or output failure: the file arguments that follow the method and seed, and the
// standard-error text expected after the seed line.
struct Failure {
  std::vector<std::string> args;
  std::string err;  // after the seed line
  bool createsresults;
};

// Data and output errors: status 1 and a message naming the file and the reason.
TEST_F(BatchProgram, DataAndOutputErrorsEndWithStatus1AndTheMessage) {
  const std::vector<Failure> failures = {
      {{"nosuchfile.txt", "results.txt"},
       "cannot open data file \"nosuchfile.txt\": No such file or directory\n",
       false},
      {{"folder", "results.txt"}, "cannot read data file \"folder\": Is a directory\n", false},
      {{"/proc/self/mem", "results.txt"}, "cannot read data file \"/proc/self/mem\": Input/output error\n", false},
      {{"mismatch.txt", "results.txt"},
       "2  species read from file.\ntotal abundance for all species combined is 8\n"
       "data file \"mismatch.txt\": the sample sizes add up to 7, the abundances to 8; the two must be equal\n",
       false},
      {{"fraction.txt", "results.txt"},
       "data file \"fraction.txt\", line 2: \"2.5\" is not a whole number; expected the size of sample 2\n",
       false},
      {{"data.txt", "nosuchfolder/results.txt"},
       report + "couldn't open output file \"nosuchfolder/results.txt\": No such file or directory\n",
       false},
      {{"data.txt", "folder"}, report + "couldn't open output file \"folder\": Is a directory\n", false},
      {{"data.txt", "/dev/full"},
       report + "couldn't write output file \"/dev/full\": No space left on device\n",
       false},
      {{"data.txt", "/proc/self/status"},
       report + "couldn't write output file \"/proc/self/status\": Invalid argument\n",
       false},
      // The mark is named before any table layout is guessed.
      {{"marked.txt", "results.txt"},
       "data file \"marked.txt\", line 1: begins with a UTF-8 byte order mark; save the file as plain text without "
       "one\n",
       false},
  };
  // Each failure is run with fast (seed 3) and with classic (seed -3); the seed line comes first,
  // so these errors are found only after the run has begun.
  for (const Failure& f : failures) {
    for (const auto& [method, seed] : {std::pair{"fast", "3"}, std::pair{"classic", "-3"}}) {
      std::vector<std::string> args{"-m", method, "-s", seed};
      args.insert(args.end(), f.args.begin(), f.args.end());
      const ProcessResult r = run(args);
      EXPECT_EQ(r.status, 1) << f.args[0] << " " << f.args[1];
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "seed: " + std::string(seed) + "\n" + f.err);
      EXPECT_FALSE(dir.exists("results.txt"));
    }
  }
}

// An output that names an input, or another output, however the path is written: status
// 2 before anything is written, with both roles named.
TEST_F(BatchProgram, RefusesAnOutputThatIsAnInputOrAnotherOutput) {
  // Contents of an existing results file, compared again after each refused run to show it was
  // left untouched.
  const std::string results = "SAMPLE_1 SAMPLE_2 \n1 1 \n2 2 \n";
  dir.write("res.txt", results);
  dir.write("obs.txt", "SAMPLE_1 SAMPLE_2 \n1 2 \n");
  // A symbolic link to data.txt, so that the same file is reached under another name.
  std::filesystem::create_symlink("data.txt", dir.path() / "link.txt");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"data.txt", "data.txt"}, R"(the results file "data.txt" is the data file "data.txt")"},
      {{"data.txt", "./data.txt"}, R"(the results file "./data.txt" is the data file "data.txt")"},
      {{"link.txt", "data.txt"}, R"(the results file "data.txt" is the data file "link.txt")"},
      {{"--summary", "data.txt", "data.txt", "r.txt"}, R"(the summary file "data.txt" is the data file "data.txt")"},
      {{"--reuse", "--summary", "res.txt", "data.txt", "res.txt"},
       R"(the summary file "res.txt" is the results file "res.txt")"},
      {{"--plot", "p.svg", "--observed", "obs.txt", "data.txt", "obs.txt"},
       R"(the results file "obs.txt" is the observed file "obs.txt")"},
      {{"--summary", "s.svg", "--plot", "s.svg", "data.txt", "r.txt"},
       R"(the plot file "s.svg" is the summary file "s.svg")"},
      {{"--summary", "r.txt", "data.txt", "r.txt"}, R"(the summary file "r.txt" is the results file "r.txt")"},
  };
  // Every case runs with -n 3 in front; the refusal gives status 2 and names both roles and both
  // paths as given.
  for (const auto& c : cases) {
    std::vector<std::string> args{"-n", "3"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.err, c.message + ": refusing to write over it\n");
    // None of the inputs may change, and neither r.txt nor s.svg may be created.
    EXPECT_EQ(dir.read("data.txt"), "samples 2 3 4\nspecies a 3 b 4\n");
    EXPECT_EQ(dir.read("res.txt"), results);
    EXPECT_EQ(dir.read("obs.txt"), "SAMPLE_1 SAMPLE_2 \n1 2 \n");
    EXPECT_FALSE(dir.exists("r.txt") || dir.exists("s.svg")) << c.message;
  }
}

}  // namespace
}  // namespace richnull::batch
