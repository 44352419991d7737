/*
 * Tests the text that results files hold and the functions that write it. format_header and
 * format_row append a header or row to a string, with RowFormat choosing the separator, whether a
 * separator follows the last field, and the order of the sample fields. create_results writes a
 * fresh file with its header and append_row adds one row; both report a WriteResult for files that
 * cannot be opened or written.
 */
#include "results/results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace richnull {
namespace {

TEST(ResultsFormat, HeaderNamesEverySampleThenEveryGroup) {
  struct Case {
    std::int32_t actsites, groups;
    std::string header;
  };
  for (const Case& c : {
           // With no samples and no groups the header is still a line break.
           Case{0, 0, "\n"},
           Case{3, 0, "SAMPLE_1 SAMPLE_2 SAMPLE_3 \n"},
           Case{3, 1, "SAMPLE_1 SAMPLE_2 SAMPLE_3 GROUP_1 \n"},
           Case{12, 2,
                "SAMPLE_1 SAMPLE_2 SAMPLE_3 SAMPLE_4 SAMPLE_5 SAMPLE_6 SAMPLE_7 SAMPLE_8 SAMPLE_9 "
                "SAMPLE_10 SAMPLE_11 SAMPLE_12 GROUP_1 GROUP_2 \n"},
       }) {
    // The line starts with text so that the test shows the formatters add to it rather than
    // replace it.
    std::string line = "kept";
    format_header(line, c.actsites, c.groups);
    EXPECT_EQ(line, "kept" + c.header) << c.actsites << " samples, " << c.groups << " groups";
  }
}

TEST(ResultsFormat, RowIsEveryCountFollowedByOneBlank) {
  struct Case {
    RichnessRow row;
    std::string line;
  };
  for (const Case& c : {
           Case{{{}, {}}, "\n"},
           Case{{{1, 1}, {1}}, "1 1 1 \n"},
           Case{{{0, 7, 10, 123}, {}}, "0 7 10 123 \n"},
           Case{{{}, {4, 0}}, "4 0 \n"},
           Case{{{INT32_MAX, 6000}, {INT32_MIN}}, "2147483647 6000 -2147483648 \n"},
       }) {
    std::string line = "kept";
    format_row(line, c.row);
    EXPECT_EQ(line, "kept" + c.line);
  }
}

TEST(ResultsFormat, WideRowMatchesFieldByField) {
  // 700 samples of every width from one digit to four, so that the buffer's growth and
  // cut-back are exercised at the largest row the reader accepts.
  RichnessRow row;
  std::string expected;
  for (std::int32_t i = 0; i < 700; ++i) {
    // The values run from 0 to 6000, one to four digits; i = 163 gives 6031 % 6001 = 30.
    const std::int32_t value = (i * 37) % 6001;
    row.siterich.push_back(value);
    expected += std::to_string(value) + ' ';
  }
  for (std::int32_t g = 0; g < 22; ++g) {
    row.grouprich.push_back(g * 273);
    expected += std::to_string(g * 273) + ' ';
  }
  std::string line;
  format_row(line, row);
  EXPECT_EQ(line, expected + '\n');
}

// Samples in another order than the data set's: each sample field takes the data set's
// sample the order names, in either layout; the groups stay where they are.
TEST(ResultsFormat, ASampleOrderPutsTheSamplesInItsOrderAndLeavesTheGroups) {
  const RichnessRow row{{10, 20, 30, 40}, {5, 6}};
  // Field k takes the sample order[k]: the first field takes sample 2, so it writes 30.
  const std::vector<std::int32_t> order{2, 0, 3, 1};
  struct Case {
    RowFormat format;
    std::string line;
  };
  for (const Case& c : {
           // With the blank and true each field is followed by the separator; with the comma and
           // false separators stand only between fields.
           Case{{' ', true, order}, "30 10 40 20 5 6 \n"},
           Case{{',', false, order}, "30,10,40,20,5,6\n"},
           Case{{',', false, {}}, "10,20,30,40,5,6\n"},
       }) {
    std::string line;
    format_row(line, row, c.format);
    EXPECT_EQ(line, c.line);
  }
}

TEST(ResultsFile, CreateEmptiesAndAppendKeeps) {
  const testing::TempDir dir;
  // The file exists with other text beforehand, so the test shows that create_results replaces it.
  const std::string file = dir.write("out.txt", "old contents that must go\nand this line too\n");

  ASSERT_EQ(create_results(file, 2, 1), WriteResult::ok);
  EXPECT_EQ(dir.read("out.txt"), "SAMPLE_1 SAMPLE_2 GROUP_1 \n");

  ASSERT_EQ(append_row(file, {{1, 2}, {3}}), WriteResult::ok);
  ASSERT_EQ(append_row(file, {{10, 0}, {10}}), WriteResult::ok);
  EXPECT_EQ(dir.read("out.txt"), "SAMPLE_1 SAMPLE_2 GROUP_1 \n1 2 3 \n10 0 10 \n");
}

TEST(ResultsFile, AppendCreatesAMissingFileWithoutHeader) {
  const testing::TempDir dir;
  const std::string file = (dir.path() / "gone.txt").string();
  ASSERT_EQ(append_row(file, {{5}, {}}), WriteResult::ok);
  EXPECT_EQ(dir.read("gone.txt"), "5 \n");
}

TEST(ResultsFile, NewFileGetsTheModeTheUmaskAllows) {
  const testing::TempDir dir;
  // A known mask makes the expected mode fixed; it is set back before any assertion can end the
  // test early and leave it changed.
  const mode_t mask = umask(022);
  const std::string created = (dir.path() / "created.txt").string();
  const std::string appended = (dir.path() / "appended.txt").string();
  const WriteResult c = create_results(created, 1, 0);
  const WriteResult a = append_row(appended, {{1}, {}});
  umask(mask);
  ASSERT_EQ(c, WriteResult::ok);
  ASSERT_EQ(a, WriteResult::ok);
  for (const std::string& file : {created, appended}) {
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // 0644 is what the 022 mask leaves: read and write for the owner, read only for the rest.
    EXPECT_EQ(info.st_mode & 0777, 0644u) << file;
  }
}

TEST(ResultsFile, FolderThatDoesNotExistCannotBeOpened) {
  const testing::TempDir dir;
  const std::string file = (dir.path() / "no-such-folder" / "out.txt").string();
  // A missing folder makes both the create and the append fail at opening.
  EXPECT_EQ(create_results(file, 3, 0), WriteResult::cannot_open);
  EXPECT_EQ(append_row(file, {{1, 2, 3}, {}}), WriteResult::cannot_open);
  // An empty path cannot be opened either.
  EXPECT_EQ(create_results("", 3, 0), WriteResult::cannot_open);
}

TEST(ResultsFile, FullDeviceCannotBeWritten) {
  // /dev/full opens fine and fails every write, like a full disk.
  EXPECT_EQ(create_results("/dev/full", 3, 0), WriteResult::cannot_write);
  // The append reports the write failure too, not only the create.
  EXPECT_EQ(append_row("/dev/full", {{1, 2, 3}, {}}), WriteResult::cannot_write);
  // Even a header that is only a line break must reach the file.
  EXPECT_EQ(create_results("/dev/full", 0, 0), WriteResult::cannot_write);
}

}  // namespace
}  // namespace richnull
