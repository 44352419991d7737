// richnull-batch run as a program with the summary's options.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/xml_tree.h"

namespace richnull {
namespace {

using testing::ProcessResult;
using testing::TempDir;

TEST(SummaryProgram, WritesResultsSummaryAndPlotForTheMeadowAndReusesTheResults) {
  TempDir dir;
  const ProcessResult run = testing::run_process(
      RICHNULL_BATCH_BINARY,
      {"-q", "-s", "20261216", RICHNULL_EXAMPLES "/meadow.txt", "out.txt", "--summary", "summary.tsv", "--observed",
       RICHNULL_EXAMPLES "/meadow-observed.txt", "--plot", "null.svg"},
      "", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "seed: 20261216\n");
  const std::string results = dir.read("out.txt");
  // One header line and, with no -n given, 10000 iteration rows; the meadow's columns are 12
  // samples and 3 groups, so the summary has a header and 15 rows and the plot has one column
  // group each.
  EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 10001);
  const std::string summary = dir.read("summary.tsv");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 16);
  EXPECT_EQ(testing::parsexml(dir.read("null.svg")).find("g", "column").size(), 15U);

  // The same summary again from the results file, without placements, on standard output.
  const ProcessResult reuse =
      testing::run_process(RICHNULL_BATCH_BINARY,
                           {"-q", "--reuse", "--summary", "-", "--observed", RICHNULL_EXAMPLES "/meadow-observed.txt",
                            RICHNULL_EXAMPLES "/meadow.txt", "out.txt"},
                           "", dir.path());
  EXPECT_EQ(reuse.status, 0) << reuse.err;
  EXPECT_EQ(reuse.err, "");  // no placements, so no seed line
  // Byte-for-byte equal to the summary written beside the results, so reading the file back loses
  // nothing.
  EXPECT_EQ(reuse.out, summary);
  // Reuse only reads the results file.
  EXPECT_EQ(dir.read("out.txt"), results);
}

TEST(SummaryProgram, EndsWithStatusTwoForObservedWithoutASummary) {
  TempDir dir;
  const ProcessResult run = testing::run_process(
      RICHNULL_BATCH_BINARY, {"--observed", "o.txt", RICHNULL_EXAMPLES "/meadow.txt", "out.txt"}, "", dir.path());
  // Status 2 is the usage error: the combination is refused before anything is placed, so no
  // results file is created.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--observed: needs --summary or --plot"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.exists("out.txt"));
}

}  // namespace
}  // namespace richnull
