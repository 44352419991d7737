// A community table made into the data set the samplers take: the order of the samples,
// the margins, and the observed richness, against counts made by hand.
#include "tables/table_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/run_error.h"
#include "tables/groups_file.h"
#include "tables/wide_table.h"

namespace richnull {
namespace {

CommunityTable sites_rows(const std::string& text) {
  std::istringstream in(text);
  return read_sites_rows(*in.rdbuf(), "t.csv", ',');
}

SampleGroups groups_of(const std::string& text, const CommunityTable& table) {
  std::istringstream in(text);
  return read_groups_file(*in.rdbuf(), "g.csv", ',', GroupColumns{}, GroupRules{}, table);
}

// Five plots along a transect; the habitats alternate, so that no group is consecutive.
//        a  b  c  d  e
//   p1   2  0  1  0  0     wet
//   p2   0  3  0  0  0     dry
//   p3   1  0  0  4  0     wet
//   p4   0  1  0  0  0     dry
//   p5   0  0  0  0  0     bog   (no individuals)
// Species e has no individuals at all.
const char* const transect = ",a,b,c,d,e\np1,2,0,1,0,0\np2,0,3,0,0,0\np3,1,0,0,4,0\np4,0,1,0,0,0\np5,0,0,0,0,0\n";
const char* const habitats = "plot,habitat\np2,dry\np1,wet\np4,dry\np3,wet\np5,bog\n";

TEST(TableData, PutsTheSamplesGroupByGroupAndCountsTheRichnessByHand) {
  const CommunityTable table = sites_rows(transect);
  const SampleGroups groups = groups_of(habitats, table);
  const TableData made = table_data(table, &groups);
  // Groups in the order of their first appearance among the table's samples (p1 wet, p2
  // dry, p5 bog), whatever the groups file's order; a group's samples in the table's order.
  EXPECT_EQ(made.group_names, (std::vector<std::string>{"wet", "dry", "bog"}));
  EXPECT_EQ(made.sample_names, (std::vector<std::string>{"p1", "p3", "p2", "p4", "p5"}));
  EXPECT_EQ(made.table_sample, (std::vector<std::int32_t>{0, 2, 1, 3, 4}));
  // The results keep the table's order: p1 p2 p3 p4 p5 are the data set's 0 2 1 3 4.
  EXPECT_EQ(made.results_order, (std::vector<std::int32_t>{0, 2, 1, 3, 4}));
  const DataSet& data = made.data;
  EXPECT_EQ(data.actsites, 5);
  EXPECT_EQ(data.tmpfill, (std::vector<std::int64_t>{3, 5, 3, 1, 0}));
  EXPECT_EQ(data.groups, 3);
  EXPECT_EQ(data.sitegroup, (std::vector<std::int32_t>{2, 2, 1}));
  EXPECT_EQ(data.actspp, 5);
  EXPECT_EQ(data.abund, (std::vector<std::int64_t>{3, 4, 1, 4, 0}));
  EXPECT_EQ(data.name.back().sppname, "e");
  EXPECT_EQ(data.totind, 12);
  EXPECT_EQ(data.totind2, 12);
  // p1: a c; p3: a d; p2: b; p4: b; p5: none; wet: a c d; dry: b; bog: none.
  EXPECT_EQ(made.observed, (std::vector<std::int32_t>{2, 2, 1, 1, 0, 3, 1, 0}));
}

// Groups that are runs of samples in the table, in any order of the groups file: the
// data set is the table's order, and the results need no reordering.
TEST(TableData, GroupsThatAreRunsKeepTheTableOrder) {
  const CommunityTable table = sites_rows(transect);
  const SampleGroups groups = groups_of("plot,habitat\np5,bog\np3,dry\np1,wet\np4,dry\np2,wet\n", table);
  const TableData made = table_data(table, &groups);
  EXPECT_EQ(made.group_names, (std::vector<std::string>{"wet", "dry", "bog"}));
  EXPECT_EQ(made.sample_names, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
  EXPECT_EQ(made.data.sitegroup, (std::vector<std::int32_t>{2, 2, 1}));
  EXPECT_TRUE(made.results_order.empty());
}

TEST(TableData, WithoutGroupsKeepsTheTableOrder) {
  const CommunityTable table = sites_rows(transect);
  const TableData made = table_data(table, nullptr);
  EXPECT_EQ(made.sample_names, (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
  EXPECT_EQ(made.data.tmpfill, (std::vector<std::int64_t>{3, 3, 5, 1, 0}));
  EXPECT_EQ(made.data.groups, 0);
  EXPECT_EQ(made.observed, (std::vector<std::int32_t>{2, 1, 2, 1, 0}));
  EXPECT_TRUE(made.results_order.empty());
}

// The checks of every data set then apply as to a plain data file.
TEST(TableData, PassesTheChecksOfEveryDataSet) {
  const TableData made = table_data(sites_rows(transect), nullptr);
  std::ostringstream report;
  check_data(made.data, report);
  EXPECT_EQ(report.str(), "5  species read from file.\ntotal abundance for all species combined is 12\n");
}

TEST(TableData, NamesASampleOrSpeciesBeyondWhatADataSetHolds) {
  try {
    table_data(sites_rows(",a,b\np1,1,0\np2,4611686018427387905,0\n"), nullptr);
    FAIL() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(std::string(error.what()),
              "t.csv:3:1: the sample \"p2\" holds 4611686018427387905 individuals, more than a data set holds "
              "for one sample (at most 4611686018427387904)");
  }
  try {
    table_data(sites_rows(",a,b\np1,4611686018427387904,0\np2,1,0\n"), nullptr);
    FAIL() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(std::string(error.what()),
              "t.csv:1:2: the species \"a\" holds 4611686018427387905 individuals, more than a data set holds "
              "for one species (at most 4611686018427387904)");
  }
}

}  // namespace
}  // namespace richnull
