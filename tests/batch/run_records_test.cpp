// The record beside every results file, and the checks that trace a file to its run
// before it is continued or summarised: records of another run, and keys of another
// table or groups file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::TempDir;

const std::string meadow = RICHNULL_EXAMPLES "/meadow.txt";
const std::string transect = RICHNULL_EXAMPLES "/transect.csv";
const std::string habitats = RICHNULL_EXAMPLES "/transect-habitats.csv";

ProcessResult run(const TempDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "-q");
  return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
}

// The record says what made the file, the data set as a digest.
TEST(RunRecords, SayWhatMadeTheResultsFile) {
  const TempDir dir;
  ASSERT_EQ(
      run(dir, {"-s", "7", "-n", "300", "--part", "2/3", "-m", "fast", "--memory", "64M", meadow, "out.txt"}).status,
      0);
  const std::string record = dir.read("out.txt.run.tsv");
  EXPECT_EQ(
      record.substr(record.find("method")),
      "method\tfast\nstrategy\tpermutation\nseed\t7\niterations\t300\npart\t2/3\nholds\t128-256\nmemory\t67108864\n"
      "data\tfnv1a64:" +
          record.substr(record.find("fnv1a64:") + 8));
  EXPECT_EQ(record.rfind("richnull-batch run record\nversion\t" RICHNULL_VERSION "\n", 0), 0U) << record;
  // Standard output and devices get none.
  ASSERT_EQ(run(dir, {"-s", "7", "-n", "10", meadow, "-"}).status, 0);
  EXPECT_FALSE(dir.exists("-.run.tsv"));
}

// --resume stops at a record of another run, naming both values, and leaves the file.
TEST(RunRecords, ResumeRefusesAFileWhoseRecordIsAnotherRuns) {
  const TempDir dir;
  const struct {
    std::vector<std::string> made;
    std::vector<std::string> resumed;
    std::string message;
  } cases[] = {
      {{"-s", "6"}, {"-s", "5"}, "has seed 6, this run seed 5"},
      {{"-s", "-6", "-m", "classic"}, {"-s", "6"}, "has method classic, this run method fast"},
      {{"-s", "6", "--part", "1/2"}, {"-s", "6", "--part", "2/2"}, "has part 1/2, this run part 2/2"},
      {{"-s", "6", "-n", "200"}, {"-s", "6", "-n", "300"}, "has -n 200, this run -n 300"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> made = c.made;
    if (made.size() < 4 || made[2] != "-n") made.insert(made.end(), {"-n", "300"});
    made.insert(made.end(), {meadow, "out.txt"});
    ASSERT_EQ(run(dir, made).status, 0) << c.message;
    // Cut short, as a stopped run leaves it.
    const std::string whole = dir.read("out.txt");
    const std::string cut = whole.substr(0, whole.size() / 2);
    dir.write("out.txt", cut);
    std::vector<std::string> resumed = c.resumed;
    if (resumed.size() < 4 || resumed[2] != "-n") resumed.insert(resumed.end(), {"-n", "300"});
    resumed.insert(resumed.end(), {"--resume", meadow, "out.txt"});
    const ProcessResult r = run(dir, resumed);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, "seed: " + resumed[1] + "\nresults file \"out.txt\" is not continued: its run record " +
                         "\"out.txt.run.tsv\" " + c.message + "\n");
    EXPECT_EQ(dir.read("out.txt"), cut);
  }
}

// Plain results of a table name their columns only in the key beside them: another
// groups file of the same shape, or the table's rows in another order, would credit
// every column to another sample or group. The record's digest stops it, and so does
// the key where there is no record.
TEST(RunRecords, ReuseStopsAtResultsOfAnotherTableOrGroups) {
  const TempDir dir;
  // Three wet, three dry and two bog plots, as in the example, but other plots.
  dir.write("swapped.csv", "plot,habitat\nT01,dry\nT02,wet\nT03,dry\nT04,wet\nT05,bog\nT06,wet\nT07,dry\nT08,bog\n");
  const std::vector<std::string> table = {"--format", "sites-rows", "--groups"};
  std::vector<std::string> make = table;
  make.insert(make.end(), {habitats, "-s", "3", "-n", "100", transect, "r.txt"});
  ASSERT_EQ(run(dir, make).status, 0);
  std::vector<std::string> reuse = table;
  reuse.insert(reuse.end(), {"swapped.csv", "--reuse", "--summary", "-", "-n", "100", transect, "r.txt"});
  const ProcessResult by_record = run(dir, reuse);
  EXPECT_EQ(by_record.status, 1);
  EXPECT_EQ(by_record.out, "");
  EXPECT_NE(by_record.err.find("results file \"r.txt\" was made from another data set: its run record says fnv1a64:"),
            std::string::npos)
      << by_record.err;
  std::filesystem::remove(dir.path() / "r.txt.run.tsv");
  const ProcessResult by_key = run(dir, reuse);
  EXPECT_EQ(by_key.status, 1);
  EXPECT_EQ(by_key.err,
            "columns key \"r.txt.columns.tsv\", line 2: \"SAMPLE_1 sample T01 wet\", but this table and its groups "
            "give \"SAMPLE_1 sample T01 dry\": the results were made from another table, groups file or order of its "
            "samples\n");
  // The same table and groups pass.
  reuse[3] = habitats;
  const ProcessResult same = run(dir, reuse);
  EXPECT_EQ(same.status, 0) << same.err;
}

}  // namespace
}  // namespace richnull::batch
