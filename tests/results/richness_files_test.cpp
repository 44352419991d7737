/*
 * Tests reading results and observed richness files against the columns built from a data set, and
 * building those columns. Each malformed file must stop the read with a RunError whose message
 * names the kind of file, its name and, where it applies, the line and column. Other cases cover
 * blanks, tabs and carriage returns, files that cannot be opened or read, blank lines, overlong
 * lines, and columns sized by their groups or put in another sample order.
 */
#include "results/richness_files.h"

#include <gtest/gtest.h>

#include <sstream>

#include "data/limits.h"
#include "data/run_error.h"
#include "support/summary_fixture.h"
#include "support/temp_dir.h"

namespace richnull {
namespace {

// Three samples of 1, 1 and 2 individuals; groups of 1 and 2 samples; 3 species.
const char* const three_samples = "samples 3 1 1 2 groups 2 1 2 species a 2 b 1 c 1";
// The header that the columns of three_samples require: three samples, then two groups.
const char* const header = "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 GROUP_2 \n";

// Kind picks which reader a bad file goes to, and so which word opens the expected message.
enum class Kind { results, observed };

struct BadFile {
  const char* name;
  Kind kind;
  std::string text;
  std::string message;
};

void PrintTo(const BadFile& bad, std::ostream* out) { *out << bad.name; }

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, StopWithAMessageNamingTheFileLineAndColumn) {
  const BadFile& bad = GetParam();
  // The last argument passed to the readers is 3, the number of species with individuals in
  // three_samples; the results_above_species case runs into it.
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  std::istringstream in(bad.text);
  try {
    if (bad.kind == Kind::results) {
      read_results(in, "r.txt", columns, 3);
    } else {
      read_observed(in, "o.txt", columns, 3);
    }
    // Reached only when the reader returns; a RunError jumps past it, and the catch then compares
    // the whole message.
    FAIL() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(error.what(), bad.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, BadFiles,
    ::testing::Values(
        BadFile{"observed_wrong_group", Kind::observed, "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 GROUP_3 \n1 1 2 1 2 \n",
                "observed file \"o.txt\", line 1, column 5: expected \"GROUP_2\", found \"GROUP_3\""},
        BadFile{"observed_missing_group", Kind::observed, "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 \n1 1 2 1 \n",
                "observed file \"o.txt\", line 1, column 5: expected \"GROUP_2\", found the end of the line"},
        BadFile{"results_extra_column", Kind::results, "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 GROUP_2 GROUP_3 \n",
                "results file \"r.txt\", line 1, column 6: expected the end of the line, found \"GROUP_3\""},
        BadFile{"results_sample_for_group", Kind::results, "SAMPLE_1 SAMPLE_2 SAMPLE_3 SAMPLE_4 GROUP_1 \n",
                "results file \"r.txt\", line 1, column 4: expected \"GROUP_1\", found \"SAMPLE_4\""},
        BadFile{"results_empty", Kind::results, "", "results file \"r.txt\" is empty"},
        BadFile{"results_no_rows", Kind::results, header, "results file \"r.txt\" holds no rows"},
        BadFile{"results_short_row", Kind::results, std::string(header) + "1 1 2 1 2 \n1 1 2 1 \n",
                "results file \"r.txt\", line 3: expected 5 counts, found 4"},
        BadFile{"results_word", Kind::results, std::string(header) + "1 1 x 1 2 \n",
                "results file \"r.txt\", line 2, column 3 (SAMPLE_3): \"x\" is not a count"},
        BadFile{"results_negative", Kind::results, std::string(header) + "1 1 2 -1 2 \n",
                "results file \"r.txt\", line 2, column 4 (GROUP_1): \"-1\" is not a count"},
        BadFile{"results_fraction", Kind::results, std::string(header) + "1 1 2 1 2.5 \n",
                "results file \"r.txt\", line 2, column 5 (GROUP_2): \"2.5\" is not a count"},
        BadFile{"results_above_species", Kind::results, std::string(header) + "1 1 2 1 4 \n",
                "results file \"r.txt\", line 2, column 5 (GROUP_2): 4 is more than the 3 species with individuals "
                "in the data set"},
        BadFile{"observed_two_rows", Kind::observed, std::string(header) + "1 1 2 1 2 \n1 1 2 1 2 \n",
                "observed file \"o.txt\", line 3: holds a second row; it must hold exactly one"},
        BadFile{"observed_no_row", Kind::observed, header,
                "observed file \"o.txt\" holds no row of observed richness"}),
    [](const ::testing::TestParamInfo<BadFile>& param) { return std::string(param.param.name); });

TEST(RichnessFiles, ReadBlanksTabsAndCarriageReturnsAlike) {
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  // Tabs, doubled blanks and CRLF line ends separate fields as a single blank does; the two rows
  // are 1 1 2 1 2 and 0 1 1 0 2.
  std::istringstream in("SAMPLE_1\tSAMPLE_2 SAMPLE_3 GROUP_1 GROUP_2\r\n1 1 2 1 2 \r\n0\t1  1 0 2\r\n");
  const ResultsTally tally = read_results(in, "r.txt", columns, 3);
  ASSERT_EQ(tally.rows(), 2U);
  // Column 0 holds 1 and then 0, so its histogram starts at 0 with one count each for 0 and 1.
  EXPECT_EQ(tally.histogram(0), (RichnessHistogram{0, {1, 1}}));
  EXPECT_EQ(tally.histogram(2), (RichnessHistogram{1, {1, 1}}));
  // Column 4 holds 2 twice: a histogram starting at 2 with the single count 2.
  EXPECT_EQ(tally.histogram(4), (RichnessHistogram{2, {2}}));
}

TEST(RichnessFiles, NameAFileThatCannotBeOpened) {
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  try {
    read_observed_file("/nonexistent/o.txt", columns, 3);
    FAIL() << "opened";
  } catch (const RunError& error) {
    // The system's reason for the failed open ends the message.
    EXPECT_STREQ(error.what(), "cannot open observed file \"/nonexistent/o.txt\": No such file or directory");
  }
}

// A folder or a file that fails to read is named with the system's reason, not taken for
// an empty file.
TEST(RichnessFiles, NameAFolderOrAReadErrorWithTheReason) {
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  const testing::TempDir dir;
  // A folder and /proc/self/mem both open but fail when read, so each message says "cannot read"
  // with the system's reason.
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.path().string(), "cannot read observed file \"" + dir.path().string() + "\": Is a directory"},
      {"/proc/self/mem", "cannot read observed file \"/proc/self/mem\": Input/output error"},
  };
  for (const auto& c : cases) {
    try {
      read_observed_file(c.path, columns, 3);
      FAIL() << "read " << c.path;
    } catch (const RunError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

// Blank lines after the last row are no rows; one before a row is a fault.
TEST(RichnessFiles, AcceptBlankLinesAfterTheLastRowOnly) {
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  // The lines after the only row, one empty and one holding a blank and a carriage return, count
  // as blank and add no rows.
  std::istringstream trailing(std::string(header) + "1 1 2 1 2 \n\n \r\n");
  EXPECT_EQ(read_results(trailing, "r.txt", columns, 3).rows(), 1U);
  // Here a blank line comes before a second row, which makes the file faulty.
  std::istringstream inside(std::string(header) + "1 1 2 1 2 \n\n1 1 2 1 2 \n");
  try {
    read_results(inside, "r.txt", columns, 3);
    FAIL() << "accepted";
  } catch (const RunError& error) {
    EXPECT_STREQ(error.what(), "results file \"r.txt\", line 3: a blank line before the last row");
  }
}

// A file without line breaks (a device, a binary) is refused at the longest line.
TEST(RichnessFiles, StopAtALineLongerThanAnyRow) {
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  std::istringstream endless(std::string(header) + std::string(max_line_length + 1, '\0'));
  try {
    read_results(endless, "r.txt", columns, 3);
    FAIL() << "accepted";
  } catch (const RunError& error) {
    EXPECT_STREQ(error.what(),
                 "results file \"r.txt\", line 2: longer than 16777216 characters; is it a results file?");
  }
}

TEST(RichnessColumns, SizeGroupsByTheirConsecutiveSamples) {
  const std::vector<RichnessColumn> columns = richness_columns(testing::dataset(three_samples));
  ASSERT_EQ(columns.size(), 5U);
  EXPECT_EQ(columns[3].name, "GROUP_1");
  // A group's size is the sum of its samples' sizes: GROUP_1 has only the first sample, of size 1.
  EXPECT_EQ(columns[3].size, 1);
  EXPECT_EQ(columns[4].name, "GROUP_2");
  // GROUP_2 has the second and third samples, 1 + 2 = 3.
  EXPECT_EQ(columns[4].size, 3);
}

// Sample columns in another order: each takes the data set's sample, named, sized and
// grouped as it is, and is numbered by its place; the groups and their values stay.
TEST(RichnessColumns, InAnotherSampleOrderAreNumberedByTheirPlace) {
  const std::vector<RichnessColumn> columns =
      named_columns(testing::dataset(three_samples), {"x", "y", "z"}, {"wet", "dry"});
  // Column k takes sample order[k]: the first column takes sample 1 (y), the second sample 2 (z),
  // the third sample 0 (x).
  const std::vector<std::int32_t> order{1, 2, 0};
  const std::vector<RichnessColumn> ordered = in_sample_order(columns, order);
  ASSERT_EQ(ordered.size(), 5U);
  const std::vector<std::string> expected[] = {{"SAMPLE_1", "y", "dry"},
                                               {"SAMPLE_2", "z", "dry"},
                                               {"SAMPLE_3", "x", "wet"},
                                               {"GROUP_1", "wet", ""},
                                               {"GROUP_2", "dry", ""}};
  for (std::size_t c = 0; c < ordered.size(); ++c) {
    EXPECT_EQ((std::vector<std::string>{ordered[c].name, ordered[c].label, ordered[c].group}), expected[c]) << c;
  }
  // Each size stays with its sample: y and x have 1 individual, z has 2.
  EXPECT_EQ(ordered[0].size, 1);
  EXPECT_EQ(ordered[1].size, 2);
  EXPECT_EQ(ordered[2].size, 1);
  EXPECT_EQ(ordered[4].size, 3);
  // Only the first actsites values are reordered and the group values after them stay: {7, 8, 9}
  // under {1, 2, 0} becomes {8, 9, 7}.
  EXPECT_EQ(in_sample_order(std::vector<std::int32_t>{7, 8, 9, 4, 5}, order),
            (std::vector<std::int32_t>{8, 9, 7, 4, 5}));
  // An empty vector stays empty under any order.
  EXPECT_TRUE(in_sample_order(std::vector<std::int32_t>{}, order).empty());
  // An empty order leaves the columns in the data set's order.
  EXPECT_EQ(in_sample_order(columns, {})[0].name, "SAMPLE_1");
}

}  // namespace
}  // namespace richnull
