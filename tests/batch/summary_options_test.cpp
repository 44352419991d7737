// The summary's options of richnull-batch, run in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "batch/batch_run.h"
#include "support/batch_in_process.h"
#include "support/temp_dir.h"
#include "support/xml_tree.h"

namespace richnull::batch {
namespace {

using richnull::testing::TempDir;

using Outcome = richnull::testing::BatchOutcome;

// Runs the batch program in-process and returns its status and captured output and error text; no
// working directory is passed, so the tests give every path within the temporary directory in
// full.
Outcome run_with_summary(const std::vector<std::string>& args) { return richnull::testing::run_batch_in_process(args); }

// Counts newline characters, so a last line without one is not counted.
std::size_t count_lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

const std::string meadow = RICHNULL_EXAMPLES "/meadow.txt";
const std::string meadow_observed = RICHNULL_EXAMPLES "/meadow-observed.txt";

TEST(SummaryOptions, WriteTheResultsTheSummaryAndThePlotInOneRun) {
  TempDir dir;
  const std::string results = (dir.path() / "out.txt").string();
  const Outcome run = run_with_summary({"-q", "-n", "300", "-s", "11", meadow, results, "--summary",
                                        (dir.path() / "summary.tsv").string(), "--observed", meadow_observed, "--plot",
                                        (dir.path() / "null.svg").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "seed: 11\n");
  // A header line and one row for each of the 300 iterations.
  EXPECT_EQ(count_lines(dir.read("out.txt")), 301U);
  const std::string summary = dir.read("summary.tsv");
  ASSERT_EQ(count_lines(summary), 16U);  // header, 12 samples, 3 groups
  EXPECT_EQ(summary.substr(0, summary.find('\n')),
            "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\tobserved\tz\tp_lower\tp_upper"
            "\tp_lower_se\tp_upper_se\tq025_exact\tmedian_exact\tq975_exact\tp_lower_exact\tp_upper_exact\tp_mid"
            "\tses_probit\texact_error");
  // The first sample of the meadow holds 101 individuals; 14 species were observed there.
  const std::string first = summary.substr(summary.find('\n') + 1, summary.find("\tSAMPLE_2") - summary.find('\n'));
  EXPECT_EQ(first.rfind("SAMPLE_1\t101\t", 0), 0U) << first;
  // Expected, expected_sd and observed are adjacent fields, so this checks the exact expectation,
  // its standard deviation and the 14 read from the observed file together.
  EXPECT_NE(first.find("\t17.452042\t1.891307\t14\t"), std::string::npos) << first;
  const richnull::testing::XmlElement svg = richnull::testing::parsexml(dir.read("null.svg"));
  EXPECT_EQ(svg.find("g", "column").size(), 15U);
  // Only when --observed is given does each column get an observed marker.
  EXPECT_EQ(svg.find("circle", "observed").size(), 15U);
}

TEST(SummaryOptions, ReuseReadsAnExistingResultsFileAndLeavesItAlone) {
  TempDir dir;
  // Two samples of 2 individuals each and one group of both, drawn from 4 individuals of 3
  // species; the group holds all 4, so its richness is always 3 with sd 0.
  dir.write("data.txt", "samples 2 2 2 groups 1 2 species a 2 b 1 c 1");
  // Five iterations; SAMPLE_1 has 2,1,2,2,2 (mean 1.8) and SAMPLE_2 has 1,2,2,2,1 (mean 1.6). The
  // exact mean 1.833333 is 2 minus the chance 1/6 of drawing both a's, and sqrt(1/6 * 5/6) gives
  // 0.372678; q025 1.1 interpolates the sorted 1,2,2,2,2 at position 0.1.
  const std::string iterations = "SAMPLE_1 SAMPLE_2 GROUP_1 \n2 1 3 \n1 2 3 \n2 2 3 \n2 2 3 \n2 1 3 \n";
  const std::string results = dir.write("out.txt", iterations);
  const Outcome run =
      run_with_summary({"-q", "--reuse", "--no-exact", "--summary", "-", (dir.path() / "data.txt").string(), results});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\n"
            "SAMPLE_1\t2\t1.800000\t0.447214\t1.100000\t2.000000\t2.000000\t1.833333\t0.372678\n"
            "SAMPLE_2\t2\t1.600000\t0.547723\t1.000000\t2.000000\t2.000000\t1.833333\t0.372678\n"
            "GROUP_1\t4\t3.000000\t0.000000\t3.000000\t3.000000\t3.000000\t3.000000\t0.000000\n");
  EXPECT_EQ(dir.read("out.txt"), iterations);
}

TEST(SummaryOptions, StopAtAResultsOrObservedFileThatDoesNotFitTheDataFile) {
  TempDir dir;
  // Three samples of sizes 1, 1 and 2 in two groups of 1 and 2 samples, so the columns are three
  // samples and two groups.
  dir.write("data.txt", "samples 3 1 1 2 groups 2 1 2 species a 2 b 1 c 1");
  const std::string data = (dir.path() / "data.txt").string();
  dir.write("out.txt", "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 GROUP_2 \n1 1 2 1 3 \n");
  // The same layout as the results except that the fifth header name is GROUP_3, which the data
  // file does not have.
  dir.write("obs.txt", "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 GROUP_3 \n1 1 2 1 3 \n");
  const std::string results = (dir.path() / "out.txt").string();
  const std::string observed = (dir.path() / "obs.txt").string();
  const Outcome bad = run_with_summary({"-q", "--reuse", "--summary", "-", "--observed", observed, data, results});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  // Reusing results draws nothing, so there is no seed line.
  EXPECT_EQ(bad.err, "observed file \"" + observed + "\", line 1, column 5: expected \"GROUP_2\", found \"GROUP_3\"\n");
  // The directory "no" does not exist, so the plot file cannot be created.
  const std::string plot = (dir.path() / "no" / "p.svg").string();
  // --plot alone is enough for --reuse; the results fit, so the run gets as far as opening the
  // plot file.
  const Outcome unopened = run_with_summary({"-q", "--reuse", "--plot", plot, data, results});
  EXPECT_EQ(unopened.status, 1);
  EXPECT_EQ(unopened.err, "cannot create plot file \"" + plot + "\": No such file or directory\n");
}

TEST(SummaryOptions, RefuseCombinationsThatCannotWork) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--observed", "o.txt", "d.txt", "r.txt"}, "--observed: needs --summary or --plot"},
      {{"--reuse", "d.txt", "r.txt"}, "--reuse: needs --summary or --plot"},
      {{"--summary", "s.tsv", "d.txt", "-"},
       "RESULTSFILE: --summary and --plot read the results file back: it cannot be - for standard output"},
      {{"--summary", "-", "--plot", "-", "d.txt", "r.txt"}, "--plot: the summary goes to standard output already"},
      {{"--pmf", "-", "--curve", "-", "d.txt", "r.txt"}, "only one output can go to standard output"},
      {{"--pmf", "-", "d.txt", "-"}, "only one output can go to standard output"},
      {{"--curve", "c.tsv", "--curve-points", "1", "d.txt", "r.txt"},
       "--curve-points: takes a whole number from 2 to 100000: not \"1\""},
      {{"--exact-only", "--reuse", "--summary", "-", "d.txt"}, "--exact-only: cannot be given with --reuse"},
  };
  // Each combination is refused from its arguments alone, so d.txt and r.txt need not exist.
  for (const auto& c : cases) {
    const Outcome run = run_with_summary(c.args);
    EXPECT_EQ(run.status, status_usage) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace richnull::batch
