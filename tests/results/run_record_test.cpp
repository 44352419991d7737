#include "results/run_record.h"

#include <gtest/gtest.h>

// GCC 12 sees an overlap in string copies that cannot happen (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/run_error.h"

namespace richnull {
namespace {

DataSet two_samples() {
  DataSet data;
  data.actsites = 2;
  data.tmpfill = {3, 4};
  data.totind2 = data.totind = 7;
  data.actspp = 2;
  data.name = {{"a"}, {"b"}};
  data.abund = {3, 4};
  return data;
}

// A record reads back as it was written; text of another kind is none.
TEST(RunRecord, ReadsBackWhatWasWritten) {
  RunRecord record{"1.0.0", "fast", "sequential", "18446744073709551615", 1000, 3, 4, 640, 832, 1 << 30, "fnv1a64:0"};
  std::stringstream text;
  write_run_record(text, record);
  const std::optional<RunRecord> back = read_run_record(text, "run record");
  ASSERT_TRUE(back);
  std::stringstream again;
  write_run_record(again, *back);
  EXPECT_EQ(again.str(), text.str());
  std::istringstream empty("");
  EXPECT_FALSE(read_run_record(empty, "run record"));
  std::istringstream torn("richnull-batch run record\nversion\t1\nmethod\tfast\n");
  EXPECT_THROW(read_run_record(torn, "run record"), RunError);
}

// Every change of what is placed, or of the names it is placed under, moves the digest;
// the same data set gives the same one.
TEST(RunRecord, TheDigestFollowsTheDataSetAsPlaced) {
  const DataSet data = two_samples();
  const std::vector<RichnessColumn> columns = {{"SAMPLE_1", 3, "T1"}, {"SAMPLE_2", 4, "T2"}};
  std::set<std::string> digests{data_digest(data, columns)};
  EXPECT_EQ(data_digest(data, columns), *digests.begin());
  DataSet sizes = data;
  sizes.tmpfill = {4, 3};
  DataSet abundances = data;
  abundances.abund = {4, 3};
  DataSet names = data;
  names.name[0].sppname = "c";
  DataSet grouped = data;
  grouped.groups = 1;
  grouped.sitegroup = {2};
  for (const DataSet& other : {sizes, abundances, names, grouped}) digests.insert(data_digest(other, columns));
  digests.insert(data_digest(data, {{"SAMPLE_1", 3, "T2"}, {"SAMPLE_2", 4, "T1"}}));
  EXPECT_EQ(digests.size(), 6U);
}

}  // namespace
}  // namespace richnull
