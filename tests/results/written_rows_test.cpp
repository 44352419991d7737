#include "results/written_rows.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "data/run_error.h"

namespace richnull {
namespace {

WrittenRows read(const std::string& text, const std::string& header) {
  std::istringstream in(text);
  return read_written_rows(in, "results file \"out.txt\"", header, 2);
}

// Rows counted in blocks of two: what a file cut at each kind of place holds.
TEST(WrittenRows, CountsCompleteRowsInWholeBlocksAndDropsARowCutShort) {
  const std::string header = "SAMPLE_1 \n";
  struct Case {
    std::string text;
    WrittenRows expected;
  };
  const Case cases[] = {
      {"", {0, 0, "", 0, "", false}},
      {"SAMP", {0, 0, "", 0, "", false}},
      {"SAMPLE_1 \n", {0, 10, "", 10, "", true}},
      {"SAMPLE_1 \n1 \n2", {1, 10, "", 13, "1 \n", true}},
      {"SAMPLE_1 \n1 \n2 \n", {2, 16, "1 \n2 \n", 16, "", true}},
      {"SAMPLE_1 \n1 \n2 \n3 \n4 \n5 \n", {5, 22, "3 \n4 \n", 25, "5 \n", true}},
      // Blank lines at the end are no rows, as for the readers; amid rows they are.
      {"SAMPLE_1 \n1 \n \n\n", {1, 10, "", 13, "1 \n", true}},
      {"SAMPLE_1 \n1 \n\n2 \n", {3, 14, "1 \n\n", 17, "2 \n", true}},
  };
  for (const Case& c : cases) {
    const WrittenRows found = read(c.text, header);
    EXPECT_EQ(found.rows, c.expected.rows) << c.text;
    EXPECT_EQ(found.whole_bytes, c.expected.whole_bytes) << c.text;
    EXPECT_EQ(found.last_whole_block, c.expected.last_whole_block) << c.text;
    EXPECT_EQ(found.bytes, c.expected.bytes) << c.text;
    EXPECT_EQ(found.rows_after_blocks, c.expected.rows_after_blocks) << c.text;
    EXPECT_EQ(found.header_complete, c.expected.header_complete) << c.text;
    EXPECT_EQ(found.file_bytes, static_cast<std::int64_t>(c.text.size())) << c.text;
  }
  // Without a header, as a part after the first: every line is a row.
  EXPECT_EQ(read("SAMPLE_1 \n1 \n2 \n", "").rows, 3);
}

TEST(WrittenRows, AnotherHeaderIsRefusedNamingTheFile) {
  try {
    read("SAMPLE_1 SAMPLE_2 \n1 1 \n", "SAMPLE_1 \n");
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_STREQ(e.what(), "results file \"out.txt\", line 1: not the header of this data file's results");
  }
}

}  // namespace
}  // namespace richnull
