// The readers of community tables and groups files: what they accept, and the exact
// message for every input they refuse.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/run_error.h"
#include "tables/community_table.h"
#include "tables/count_cell.h"
#include "tables/delimited_reader.h"
#include "tables/groups_file.h"
#include "tables/long_table.h"
#include "tables/wide_table.h"

namespace richnull {
namespace {

// Picks which reader read_table calls; only the long layout also takes the column names held in a
// LongColumns.
enum class Layout { sites_rows, species_rows, long_table };

// Reads text as a community table with the reader for the given layout; the source name it passes
// begins every expected message.
CommunityTable read_table(Layout layout, const std::string& text, char separator = ',',
                          const LongColumns& columns = {}) {
  std::istringstream in(text);
  // A comma gives "t.csv" and any other separator gives "t.tsv". The BadTables cases all use the
  // default comma, so each of their expected messages begins with "t.csv".
  const std::string source = separator == ',' ? "t.csv" : "t.tsv";
  switch (layout) {
    case Layout::sites_rows:
      return read_sites_rows(*in.rdbuf(), source, separator);
    case Layout::species_rows:
      return read_species_rows(*in.rdbuf(), source, separator);
    // The long layout leaves the switch and reaches the read_long_table call below, the one path
    // that passes columns. With the default LongColumns the header must name sample, species and
    // count columns, as the missing_column case shows.
    case Layout::long_table:
      break;
  }
  return read_long_table(*in.rdbuf(), source, separator, columns);
}

// The table as text: samples, species and the non-zero cells.
std::string shown(const CommunityTable& table) {
  // Builds one string that a test compares whole. It writes each sample name in brackets with
  // nothing between them, then " /", then each species name after a space, then " /", then each
  // stored cell as sample index:species index=count. Zero cells are not stored, so they never
  // appear. Cells print in the order the table keeps them, so that order is checked as well.
  std::string text;
  for (const std::string& name : table.sample_names) text.append("[").append(name).append("]");
  text += " /";
  for (const std::string& name : table.species_names) text.append(" [").append(name).append("]");
  text += " /";
  for (const TableCell& cell : table.cells) {
    text.append(" ").append(std::to_string(cell.sample)).append(":").append(std::to_string(cell.species));
    text.append("=").append(std::to_string(cell.count));
  }
  return text;
}

// One accepted input: the name shown for the case, the layout to read it with, the text, and the
// table it must give as shown() writes it.
struct Good {
  const char* name;
  Layout layout;
  std::string text;
  std::string table;
  // Only the tab cases set this; the separator also picks the source name.
  char separator = ',';
};

// gtest prints a parameter through this overload, so a failing case is shown by its name rather
// than by its bytes.
void PrintTo(const Good& good, std::ostream* out) { *out << good.name; }

class GoodTables : public ::testing::TestWithParam<Good> {};

TEST_P(GoodTables, ReadAsTheyAreMeant) {
  const Good& good = GetParam();
  EXPECT_EQ(shown(read_table(good.layout, good.text, good.separator)), good.table);
}

// Two samples, three species: s1 holds 2 of a and 1 of c, s2 holds 3 of b.
const std::string two_by_three = "[s1][s2] / [a] [b] [c] / 0:0=2 0:2=1 1:1=3";

// Each layout must give the same two_by_three table from the same data. largest_counts adds
// 999999999999999999 and 8223372036854775808, which reach exactly 9223372036854775807, the largest
// int64 total, and is accepted; total_overflow below goes one over. In long_extra_columns the
// species are numbered as they are first met (b, a, c). Its zero row keeps b as a species with no
// cell, and its two rows of s1 and a add up to 2.
INSTANTIATE_TEST_SUITE_P(
    Layouts, GoodTables,
    ::testing::Values(
        Good{"sites_rows_as_write_csv", Layout::sites_rows, "\"\",\"a\",\"b\",\"c\"\n\"s1\",2,0,1\n\"s2\",0,3,0\n",
             two_by_three},
        Good{"named_top_left", Layout::sites_rows, "site,a,b,c\ns1,2,0,1\ns2,0,3,0\n", two_by_three},
        Good{"no_top_left_as_write_table", Layout::sites_rows, "a\tb\tc\ns1\t2\t0\t1\ns2\t0\t3\t0\n", two_by_three,
             '\t'},
        Good{"byte_order_mark_crlf_no_last_break", Layout::sites_rows, "\xEF\xBB\xBF,a,b,c\r\ns1,2,0,1\r\ns2,0,3,0",
             two_by_three},
        Good{"lone_carriage_returns_and_blank_lines", Layout::sites_rows, ",a,b,c\r\rs1,2,0,1\r\n\ns2,0,3,0\r",
             two_by_three},
        Good{"quoted_names_with_commas_quotes_and_line_breaks", Layout::sites_rows,
             ",\"a, b\",\"say \"\"c\"\"\",\"d\ne\"\n\"s,1\",1,2,3\n",
             "[s,1] / [a, b] [say \"c\"] [d\ne] / 0:0=1 0:1=2 0:2=3"},
        Good{"quote_inside_an_unquoted_field", Layout::sites_rows, ",a,b\"x\ns1,1,2\n",
             "[s1] / [a] [b\"x] / 0:0=1 0:1=2"},
        Good{"counts_as_r_writes_doubles", Layout::sites_rows, ",a,b,c,d\ns1,1e+05,2.0,\"3\", 4 \n",
             "[s1] / [a] [b] [c] [d] / 0:0=100000 0:1=2 0:2=3 0:3=4"},
        Good{"empty_species_and_samples_kept", Layout::sites_rows, ",a,b\ns1,0,0\ns2,5,0\n",
             "[s1][s2] / [a] [b] / 1:0=5"},
        Good{"largest_counts", Layout::sites_rows, ",a,b\ns1,999999999999999999,0\ns2,0,8223372036854775808\n",
             "[s1][s2] / [a] [b] / 0:0=999999999999999999 1:1=8223372036854775808"},
        Good{"species_rows", Layout::species_rows, ",s1,s2\na,2,0\nb,0,3\nc,1,0\n", two_by_three},
        Good{"species_rows_tabs", Layout::species_rows, "\ts1\ts2\na\t2\t0\nb\t0\t3\nc\t1\t0\n", two_by_three, '\t'},
        Good{"long", Layout::long_table, "sample,species,count\ns1,a,2\ns2,b,3\ns1,c,1\n", two_by_three},
        Good{"long_extra_columns_any_order_zeros_and_sums", Layout::long_table,
             "plot,count,species,sample\nx,0,b,s1\nx,1,a,s1\ny,3,b,s2\nx,1,a,s1\nz,1,c,s1\n",
             "[s1][s2] / [b] [a] [c] / 0:1=2 0:2=1 1:0=3"},
        Good{"long_tabs", Layout::long_table, "sample\tspecies\tcount\ns1\ta\t2\ns2\tb\t3\ns1\tc\t1\n", two_by_three,
             '\t'}));

// One refused input and the exact message it must raise; each case reads with a comma, so
// positions are in t.csv.
struct Bad {
  const char* name;
  Layout layout;
  std::string text;
  std::string message;
};

void PrintTo(const Bad& bad, std::ostream* out) { *out << bad.name; }

class BadTables : public ::testing::TestWithParam<Bad> {};

// Each refusal must throw a RunError of the table kind carrying the whole message, position
// included; if a table is returned, the case fails.
TEST_P(BadTables, StopWithTheirPositionNamesAndText) {
  const Bad& bad = GetParam();
  try {
    read_table(bad.layout, bad.text);
    FAIL() << "accepted";
  } catch (const RunError& error) {
    EXPECT_EQ(error.problem(), RunError::Problem::table);
    EXPECT_EQ(error.what(), bad.message);
  }
}

// The empty top-left cell puts species a, b and c in columns 2, 3 and 4. That gives the column
// part of each expected position, such as t.csv:3:3 for b on the third line.
const std::string header = ",a,b,c\n";
// Appended only to the not-whole refusals (decimals, cover marks, percentages). Empty cells, NA,
// negatives and plain text get their own messages without it.
const std::string not_counts =
    ": richness nulls need counts of individuals, not cover classes, percentages or other measures of abundance";

INSTANTIATE_TEST_SUITE_P(
    SitesRows, BadTables,
    ::testing::Values(
        Bad{"decimal", Layout::sites_rows, header + "s1,1,0,0\ns2,0,2.5,1\n",
            "t.csv:3:3 (sample \"s2\", species \"b\"): \"2.5\" is not a whole number of individuals" + not_counts},
        Bad{"cover_plus", Layout::sites_rows, header + "s1,+,0,0\n",
            "t.csv:2:2 (sample \"s1\", species \"a\"): \"+\" is not a whole number of individuals" + not_counts},
        Bad{"cover_r", Layout::sites_rows, header + "s1,0,r,0\n",
            "t.csv:2:3 (sample \"s1\", species \"b\"): \"r\" is not a whole number of individuals" + not_counts},
        Bad{"percentage", Layout::sites_rows, header + "s1,0,0,5%\n",
            "t.csv:2:4 (sample \"s1\", species \"c\"): \"5%\" is not a whole number of individuals" + not_counts},
        Bad{"empty_cell", Layout::sites_rows, header + "s1,1,,0\n",
            "t.csv:2:3 (sample \"s1\", species \"b\"): the cell is empty; write 0 where the species was not found"},
        Bad{"na", Layout::sites_rows, header + "s1,1,NA,0\n",
            "t.csv:2:3 (sample \"s1\", species \"b\"): \"NA\" is a missing value; write 0 where the species was not "
            "found"},
        Bad{"negative", Layout::sites_rows, header + "s1,-3,0,0\n",
            "t.csv:2:2 (sample \"s1\", species \"a\"): \"-3\" is negative; counts of individuals are 0 or more"},
        Bad{"text", Layout::sites_rows, header + "s1,1,many,0\n",
            "t.csv:2:3 (sample \"s1\", species \"b\"): \"many\" is not a number of individuals"},
        Bad{"cell_overflow", Layout::sites_rows, header + "s1,1,9223372036854775808,0\n",
            "t.csv:2:3 (sample \"s1\", species \"b\"): \"9223372036854775808\" is more individuals than the program "
            "can count (at most 9223372036854775807)"},
        Bad{"total_overflow", Layout::sites_rows, header + "s1,9223372036854775807,0,0\ns2,0,0,1\n",
            "t.csv:3:4 (sample \"s2\", species \"c\"): the table's individuals add up to more than the program can "
            "count (at most 9223372036854775807)"},
        Bad{"short_row", Layout::sites_rows, header + "s1,1,0,0\ns2,1,0\n",
            "t.csv:3:3: the row of sample \"s2\" ends after 2 cells; the header names 3 species"},
        Bad{"name_only_row", Layout::sites_rows, header + "s1,1,0,0\ns2\n",
            "t.csv:3:1: the row of sample \"s2\" ends after 0 cells; the header names 3 species"},
        Bad{"long_row", Layout::sites_rows, header + "s1,1,0,0\ns2,1,0,0,0\n",
            "t.csv:3:5: the row of sample \"s2\" has more cells than the 3 species of the header"},
        Bad{"long_row_non_zero", Layout::sites_rows, header + "s1,1,0,0\ns2,1,0,0,7\n",
            "t.csv:3:5: the row of sample \"s2\" has more cells than the 3 species of the header"},
        Bad{"duplicate_sample", Layout::sites_rows, header + "s1,1,0,0\ns2,1,0,0\ns1,0,0,1\n",
            "t.csv:4:1: the sample name \"s1\" is given twice (also at t.csv:2:1)"},
        Bad{"duplicate_species", Layout::sites_rows, ",a,b,a\ns1,1,0,0\n",
            "t.csv:1:4: the species name \"a\" is given twice (also at t.csv:1:2)"},
        Bad{"empty_species_name", Layout::sites_rows, ",a,,c\ns1,1,0,0\n", "t.csv:1:3: the species name is empty"},
        Bad{"empty_sample_name", Layout::sites_rows, header + "\"\",1,0,0\n", "t.csv:2:1: the sample name is empty"},
        Bad{"empty_table", Layout::sites_rows, "", "t.csv:1: the table is empty"},
        Bad{"only_blank_lines", Layout::sites_rows, "\n\r\n\n", "t.csv:4: the table is empty"},
        Bad{"no_species", Layout::sites_rows, "site\ns1\n", "t.csv:1: the header names no species"},
        Bad{"no_samples", Layout::sites_rows, header, "t.csv:1: the table holds no samples"},
        Bad{"text_after_closing_quote", Layout::sites_rows, ",a,\"b\"x,c\ns1,1,0,0\n",
            "t.csv:1:3: text after the closing quote of \"b\": a quote inside a quoted field is written twice (\"\")"},
        Bad{"quote_never_closed", Layout::sites_rows, header + "s1,1,0,\"0\n",
            "t.csv:2:4: the quoted field that starts here is never closed"}));

// With species in rows the columns are samples, so the cell "0.5" in "a,1,0.5" names sample s2 at
// column 3. The count word agrees with the number: "1 cell" but "2 cells".
INSTANTIATE_TEST_SUITE_P(
    SpeciesRows, BadTables,
    ::testing::Values(Bad{"decimal", Layout::species_rows, ",s1,s2\na,1,0.5\n",
                          "t.csv:2:3 (sample \"s2\", species \"a\"): \"0.5\" is not a whole number of individuals" +
                              not_counts},
                      Bad{"short_row", Layout::species_rows, ",s1,s2\na,1\n",
                          "t.csv:2:2: the row of species \"a\" ends after 1 cell; the header names 2 samples"},
                      Bad{"long_row", Layout::species_rows, ",s1,s2\na,1,0\nb,1,0,0\n",
                          "t.csv:3:4: the row of species \"b\" has more cells than the 2 samples of the header"},
                      Bad{"duplicate_species", Layout::species_rows, ",s1,s2\na,1,0\na,0,1\n",
                          "t.csv:3:1: the species name \"a\" is given twice (also at t.csv:2:1)"},
                      Bad{"duplicate_sample", Layout::species_rows, ",s1,s1\na,1,0\n",
                          "t.csv:1:3: the sample name \"s1\" is given twice (also at t.csv:1:2)"},
                      Bad{"no_samples", Layout::species_rows, "species\na\n", "t.csv:1: the header names no samples"},
                      Bad{"no_species", Layout::species_rows, ",s1,s2\n", "t.csv:1: the table holds no species"}));

// A long table is refused when a default column name is absent, and the message lists the header
// it found. It is also refused when a column name repeats. Rows of the same sample and species are
// summed, so rows of 9223372036854775807 and 1 overflow at the second.
INSTANTIATE_TEST_SUITE_P(
    Long, BadTables,
    ::testing::Values(
        Bad{"decimal", Layout::long_table, "sample,species,count\ns1,a,1\ns2,b,1.5\n",
            "t.csv:3:3 (sample \"s2\", species \"b\"): \"1.5\" is not a whole number of individuals" + not_counts},
        Bad{"na", Layout::long_table, "sample,species,count\ns1,a,NA\n",
            "t.csv:2:3 (sample \"s1\", species \"a\"): \"NA\" is a missing value; write 0 where the species was not "
            "found"},
        Bad{"missing_column", Layout::long_table, "site,species,abundance\ns1,a,1\n",
            "t.csv:1: no column is named \"sample\" in the header (site, species, abundance); name the sample, "
            "species and count columns with --columns"},
        Bad{"column_twice", Layout::long_table, "sample,species,count,count\ns1,a,1,1\n",
            "t.csv:1:4: the column \"count\" is named twice (also in column 3)"},
        Bad{"short_row", Layout::long_table, "sample,species,count\ns1,a\n",
            "t.csv:2:2: the row ends after 2 fields; the header has 3"},
        Bad{"long_row", Layout::long_table, "sample,species,count\ns1,a,1,2\n",
            "t.csv:2:4: the row has more fields than the 3 of the header"},
        Bad{"empty_species", Layout::long_table, "sample,species,count\ns1,,1\n",
            "t.csv:2:2: the species name is empty"},
        Bad{"total_overflow", Layout::long_table, "sample,species,count\ns1,a,9223372036854775807\ns1,a,1\n",
            "t.csv:3:3 (sample \"s1\", species \"a\"): the table's individuals add up to more than the program can "
            "count (at most 9223372036854775807)"},
        Bad{"empty_table", Layout::long_table, "", "t.csv:1: the table is empty"},
        Bad{"header_only", Layout::long_table, "sample,species,count\n", "t.csv:1: the table holds no samples"}));

// parse_long_columns takes the sample, species and count column names in that order, so Var1 holds
// samples, Var2 species and Freq counts. The unnamed first column of row numbers is passed over
// like any extra column.
TEST(LongTable, TakesColumnsByTheNamesGiven) {
  LongColumns columns;
  ASSERT_TRUE(parse_long_columns("Var1,Var2,Freq", columns));
  const CommunityTable table =
      read_table(Layout::long_table,
                 "\"\",\"Var1\",\"Var2\",\"Freq\"\n\"1\",\"s1\",\"a\",2\n\"2\",\"s2\",\"b\",3\n"
                 "\"3\",\"s1\",\"c\",1\n",
                 ',', columns);
  EXPECT_EQ(shown(table), two_by_three);
  // Exactly three distinct, non-empty names are accepted. Two names, four names, an empty name, a
  // repeated name and an empty string are each refused.
  for (const char* bad : {"a,b", "a,b,c,d", "a,,c", "a,b,a", ""}) EXPECT_FALSE(parse_long_columns(bad, columns)) << bad;
}

// The count of every refused cell is 0. A whole value may have a trailing point, zeros after it or
// an exponent: "1.5E3" is 1500 and "0e999999" is 0. "1e-1" is 0.1, so not whole. "-2.5" is
// expected as negative rather than not whole, while "-0" reads as 0. Cover marks and "2,5" are not
// whole, but "abc", a bare exponent and two numbers are not numbers. 9223372036854775807 is the
// largest count; one more, or "1e19", is too large.
TEST(CountCell, ReadsWholeNumbersOnly) {
  using Problem = CellCount::Problem;
  const struct {
    const char* text;
    Problem problem;
    std::int64_t count;
  } cases[] = {
      {"0", Problem::none, 0},
      {"17", Problem::none, 17},
      {" 3\t", Problem::none, 3},
      {"007", Problem::none, 7},
      {"2.", Problem::none, 2},
      {"2.000", Problem::none, 2},
      {"1e+05", Problem::none, 100000},
      {"1.5E3", Problem::none, 1500},
      {"0e999999", Problem::none, 0},
      {"-0", Problem::none, 0},
      {"", Problem::empty, 0},
      {"  ", Problem::empty, 0},
      {"NA", Problem::missing, 0},
      {"nan", Problem::missing, 0},
      {"N/A", Problem::missing, 0},
      {"-1", Problem::negative, 0},
      {"-2.5", Problem::negative, 0},
      {"0.5", Problem::not_whole, 0},
      {"1e-1", Problem::not_whole, 0},
      {"2,5", Problem::not_whole, 0},
      {"+", Problem::not_whole, 0},
      {"R", Problem::not_whole, 0},
      {"12%", Problem::not_whole, 0},
      {"abc", Problem::not_number, 0},
      {"1e", Problem::not_number, 0},
      {"3 4", Problem::not_number, 0},
      {"1e19", Problem::too_large, 0},
      {"9223372036854775807", Problem::none, 9223372036854775807},
      {"9223372036854775808", Problem::too_large, 0},
      {"00000000000000000000000000001", Problem::none, 1},
  };
  // Each failure shows the cell's text in quotes, since some cases differ only by spaces.
  for (const auto& c : cases) {
    const CellCount cell = read_count_cell(c.text);
    EXPECT_EQ(cell.problem, c.problem) << '"' << c.text << '"';
    EXPECT_EQ(cell.count, c.count) << '"' << c.text << '"';
  }
}

TEST(DelimitedReader, NamesTheLineAndColumnOfEveryFieldAcrossQuotedLineBreaks) {
  std::istringstream in("a,\"b\nc\",d\n\ne,f\n");
  DelimitedReader reader(*in.rdbuf(), "x.csv", ',');
  std::vector<std::string> seen;
  DelimitedReader::Field field;
  while (reader.next(field)) {
    std::string shown_field(field.text);
    shown_field.append("@").append(std::to_string(field.at.line)).append(":").append(std::to_string(field.at.column));
    // A trailing point marks the last field of a record.
    if (field.last) shown_field += '.';
    seen.push_back(shown_field);
  }
  // Positions count lines from 1 and columns by field, not by character. The quoted "b\nc" is
  // placed where it starts, at 1:2, while d, after the line break inside it, is at 2:3. The blank
  // third line yields no field at all.
  EXPECT_EQ(seen, (std::vector<std::string>{"a@1:1", "b\nc@1:2", "d@2:3.", "e@4:1", "f@4:2."}));
}

// Lines far longer than the reader's block, so that fields and quotes straddle refills.
TEST(DelimitedReader, ReadsLinesLongerThanItsBlock) {
  // A quoted species name of 3 << 20, that is 3145728 characters, followed by 300000 species named
  // s0 to s299999, making 300001 species in all.
  std::string text = ",\"";
  text.append(std::size_t{3} << 20, 'n').append("\"");
  std::string row = "s1,0";
  for (int k = 0; k < 300000; ++k) {
    text.append(",s").append(std::to_string(k));
    // Each thousandth species (k = 999, 1999 and so on) gets 12 and the rest get 0. That makes 300
    // stored cells, the first at species index 1000, because index 0 is the long name.
    row += k % 1000 == 999 ? ",12" : ",0";
  }
  text.append("\n").append(row).append("\n");
  const CommunityTable table = read_table(Layout::sites_rows, text);
  ASSERT_EQ(table.species_names.size(), 300001U);
  EXPECT_EQ(table.species_names.front().size(), std::size_t{3} << 20);
  ASSERT_EQ(table.cells.size(), 300U);
  EXPECT_EQ(table.cells.front().species, 1000);
  EXPECT_EQ(table.cells.front().count, 12);
}

// Uses the default GroupColumns unless a column list is given, and then that list must parse. The
// groups file is checked against the given table.
SampleGroups read_groups(const std::string& text, const CommunityTable& table, const std::string& columns = "") {
  GroupColumns picked;
  if (!columns.empty()) {
    EXPECT_TRUE(parse_group_columns(columns, picked));
  }
  std::istringstream in(text);
  return read_groups_file(*in.rdbuf(), "g.csv", ',', picked, table);
}

const char* const four_samples = ",a,b\np1,1,0\np2,0,1\np3,1,1\np4,2,0\n";

// Groups are numbered by first appearance in the groups file: wet (first met with p3) is 0 and dry
// is 1. group_of follows the table's sample order, so p1 to p4 get 1, 1, 0, 0.
TEST(GroupsFile, NumbersGroupsByFirstAppearanceInAnyOrderOfSamples) {
  const CommunityTable table = read_table(Layout::sites_rows, four_samples);
  const SampleGroups groups = read_groups("plot,habitat\np3,wet\np1,dry\np4,wet\np2,dry\n", table);
  EXPECT_EQ(groups.names, (std::vector<std::string>{"wet", "dry"}));
  EXPECT_EQ(groups.group_of, (std::vector<std::int32_t>{1, 1, 0, 0}));
  // With "plot,habitat" the columns are found by name in any position and the year column is left
  // out. Quoted and unquoted wet fall in one group. "NA2" is an ordinary group name, unlike the
  // exact "NA" refused below.
  const SampleGroups picked = read_groups(
      "habitat,year,plot\n\"wet\",2020,\"p1\"\nwet,2021,p2\ndry,2020,p3\nNA2,2021,p4\n", table, "plot,habitat");
  EXPECT_EQ(picked.names, (std::vector<std::string>{"wet", "dry", "NA2"}));
  EXPECT_EQ(picked.group_of, (std::vector<std::int32_t>{0, 0, 1, 2}));
}

// A groups file must name each table sample exactly once, each with a non-empty group other than
// NA, and its rows must match its header. The message for samples without a group lists each one
// with its place in the table, worded in the singular or plural to fit the count.
TEST(GroupsFile, RefusesWhatDoesNotFitTheTableNamingSamplesAndLines) {
  const CommunityTable table = read_table(Layout::sites_rows, four_samples);
  const struct {
    std::string text;
    std::string columns;
    std::string message;
  } cases[] = {
      {"plot,group\np1,a\np2,a\np9,b\n", "", "g.csv:4:1: the sample \"p9\" is not in the table t.csv"},
      {"plot,group\np1,a\np2,a\np1,b\np3,b\np4,b\n", "",
       "g.csv:4:1: the sample \"p1\" is listed twice (also at g.csv:2:1)"},
      {"plot,group\np1,a\np3,b\n", "",
       "g.csv: 2 samples of the table have no group: \"p2\" (t.csv:3:1), \"p4\" (t.csv:5:1); every sample needs one"},
      {"plot,group\np1,a\np2,a\np3,b\n", "",
       "g.csv: 1 sample of the table has no group: \"p4\" (t.csv:5:1); every "
       "sample needs one"},
      {"plot,group\np1,a\np2,\n", "", "g.csv:3:2: the group of sample \"p2\" is empty"},
      {"plot,group\np1,NA\n", "",
       "g.csv:2:2: the group of sample \"p1\" is NA, a missing value; every sample of the "
       "table needs a group"},
      {"plot,group\np1\n", "", "g.csv:2:1: the row ends after 1 field; the header has 2"},
      {"plot,group\np1,a,b\n", "", "g.csv:2:3: the row has more fields than the 2 of the header"},
      {"plot\np1\n", "",
       "g.csv:1: the header names 1 column; a groups file has a column of sample names and one of "
       "group names"},
      {"", "", "g.csv:1: the groups file is empty"},
      {"plot,group\np1,a\n", "plot,habitat",
       "g.csv:1: no column is named \"habitat\" in the header (plot, group); name the sample and group columns with "
       "--group-columns"},
  };
  // Each case must throw; ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
  for (const auto& c : cases) {
    try {
      read_groups(c.text, table, c.columns);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const RunError& error) {
      EXPECT_EQ(error.what(), c.message) << c.text;
    }
  }
  // A group column list needs two distinct names, the sample column and then the group column.
  GroupColumns columns;
  EXPECT_FALSE(parse_group_columns("plot", columns));
  EXPECT_FALSE(parse_group_columns("plot,plot", columns));
}

}  // namespace
}  // namespace richnull
