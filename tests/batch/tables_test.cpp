// richnull-batch on community tables, run as a program: the three layouts of one data
// set, groups that are not consecutive, named results, the summary without a hand-made
// observed file, --write-data, and the messages for bad input.
#include <gtest/gtest.h>

// GCC 12 sees an overlap in "text" + std::string that cannot happen (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/reader.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::ProcessResult;
using testing::TempDir;

// A small forest: six plots of a transect, four species with names as R keeps them
// (blanks, a comma, a quote), and a habitat for every plot that alternates along the
// transect, so that no group's plots are consecutive.
const std::vector<std::string> plots = {"T1", "T2", "T3", "T4", "T5", "T6"};
const std::vector<std::string> species = {"Acalypha diversifolia", "Alseis blackiana", "Inga, sp. \"A\"",
                                          "Zanthoxylum ekmanii"};
const std::vector<std::vector<int>> counts = {
    {3, 0, 1, 0}, {0, 5, 0, 2}, {1, 1, 0, 0}, {0, 0, 4, 0}, {2, 0, 0, 1}, {0, 3, 1, 0},
};
const std::vector<std::string> habitat = {"slope", "valley", "slope", "valley", "plateau", "valley"};

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (const char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// As R's write.csv(x, "forest.csv") writes a data frame with the plots as row names;
// the plots in the given order, by default the transect's.
std::string sites_rows_csv(const std::vector<std::size_t>& order = {0, 1, 2, 3, 4, 5}) {
  std::string text = "\"\"";
  for (const std::string& s : species) text += "," + quoted(s);
  text += "\r\n";
  for (const std::size_t i : order) {
    text += quoted(plots[i]);
    for (const int c : counts[i]) text += "," + std::to_string(c);
    text += "\r\n";
  }
  return "\xEF\xBB\xBF" + text;
}

// Species as rows, plots as columns, tab-separated, with a named top-left cell.
std::string species_rows_tsv() {
  std::string text = "species";
  for (const std::string& p : plots) text += "\t" + p;
  text += "\n";
  for (std::size_t s = 0; s < species.size(); ++s) {
    text += species[s];
    for (std::size_t i = 0; i < plots.size(); ++i) text += "\t" + std::to_string(counts[i][s]);
    text += "\n";
  }
  return text;
}

// As R's write.csv(as.data.frame(as.table(m)), "long.csv") writes it, with the zeros and
// the row numbers, plots varying fastest; the columns renamed.
std::string long_csv() {
  std::string text = "\"\",\"plot\",\"taxon\",\"n\"\n";
  int row = 0;
  for (std::size_t s = 0; s < species.size(); ++s) {
    for (std::size_t i = 0; i < plots.size(); ++i) {
      text += quoted(std::to_string(++row)) + "," + quoted(plots[i]) + "," + quoted(species[s]) + "," +
              std::to_string(counts[i][s]) + "\n";
    }
  }
  return text;
}

std::string groups_csv() {
  // Listed in another order than the table's.
  std::string text = "\"plot\",\"habitat\"\n";
  for (const std::size_t i : {3U, 0U, 5U, 4U, 2U, 1U}) text += quoted(plots[i]) + "," + quoted(habitat[i]) + "\n";
  return text;
}

// The layout's arguments of one data set.
struct Layout {
  const char* name;
  std::vector<std::string> args;
};

const std::vector<Layout> layouts = {
    {"sites-rows", {"--format", "sites-rows", "forest.csv"}},
    {"species-rows", {"--format", "species-rows", "forest.tsv"}},
    {"long", {"--format", "long", "--columns", "plot,taxon,n", "long.csv"}},
};

class TablePrograms : public ::testing::Test {
 protected:
  TablePrograms() {
    dir.write("forest.csv", sites_rows_csv());
    dir.write("forest.tsv", species_rows_tsv());
    dir.write("long.csv", long_csv());
    dir.write("habitats.csv", groups_csv());
  }
  ProcessResult run(std::vector<std::string> args, const std::vector<std::string>& more = {}) const {
    args.insert(args.end(), more.begin(), more.end());
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  }
  static std::vector<std::string> with(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  }
  static std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }
  TempDir dir;
};

// The plots in the table's order, then the groups in the order of their first
// appearance among them (T1 slope, T2 valley, T5 plateau), whatever the groups file's.
const char* const named_header = "T1,T2,T3,T4,T5,T6,slope,valley,plateau";

TEST_F(TablePrograms, TheThreeLayoutsGiveTheSameNamedResultsAtOneSeed) {
  for (const char* method : {"fast", "classic"}) {
    std::string first;
    for (const Layout& layout : layouts) {
      const std::string out = std::string(layout.name) + "-" + method + ".csv";
      const ProcessResult r =
          run(with({"-q", "-n", "300", "-s", std::string(method) == "classic" ? "-20261216" : "20261216", "-m", method,
                    "--groups", "habitats.csv"},
                   layout.args),
              {out});
      ASSERT_EQ(r.status, 0) << layout.name << ": " << r.err;
      const std::string results = dir.read(out);
      EXPECT_EQ(first_line(results), named_header) << layout.name;
      EXPECT_EQ(std::count(results.begin(), results.end(), '\n'), 301) << layout.name;
      if (first.empty()) {
        first = results;
      } else {
        EXPECT_EQ(results, first) << layout.name << " " << method;
      }
    }
  }
}

// Observed richness counted by hand for the samples in results order
// (T1 ... T6) and the groups slope {T1 T3}, valley {T2 T4 T6}, plateau {T5}.
const std::vector<std::string> hand_observed = {"2", "2", "2", "1", "2", "2", "3", "3", "2"};

TEST_F(TablePrograms, TheSummaryHasNamesAndTheObservedRichnessOfTheTableWithItsZAndP) {
  for (const Layout& layout : layouts) {
    const ProcessResult r = run(with({"-q", "-n", "500", "-s", "5", "--groups", "habitats.csv"}, layout.args),
                                {"null.csv", "--summary", "summary.tsv", "--plot", "null.svg"});
    ASSERT_EQ(r.status, 0) << layout.name << ": " << r.err;
    std::istringstream summary(dir.read("summary.tsv"));
    std::string line;
    std::getline(summary, line);
    EXPECT_EQ(line,
              "column\tname\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\tobserved\tz\tp_lower\tp_upper\t"
              "p_lower_se\tp_upper_se\tq025_exact\tmedian_exact\tq975_exact\tp_lower_exact\tp_upper_exact\tp_mid\t"
              "ses_probit\texact_error");
    const std::vector<std::string> names = {"T1", "T2", "T3", "T4", "T5", "T6", "slope", "valley", "plateau"};
    const std::vector<std::string> sizes = {"4", "7", "2", "4", "3", "4", "6", "15", "3"};
    for (std::size_t c = 0; c < names.size(); ++c) {
      ASSERT_TRUE(std::getline(summary, line)) << layout.name;
      std::vector<std::string> fields;
      std::istringstream split(line);
      for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
      ASSERT_EQ(fields.size(), 24U) << line;
      EXPECT_EQ(fields[0], (c < 6 ? "SAMPLE_" + std::to_string(c + 1) : "GROUP_" + std::to_string(c - 5))) << line;
      EXPECT_EQ(fields[1], names[c]) << line;
      EXPECT_EQ(fields[2], sizes[c]) << line;
      EXPECT_EQ(fields[10], hand_observed[c]) << line;
      EXPECT_NE(fields[11], "NA") << line;
      EXPECT_GT(std::stod(fields[12]), 0.0) << line;
      EXPECT_GT(std::stod(fields[19]), 0.0) << line;  // p_lower_exact
    }
    const std::string svg = dir.read("null.svg");
    EXPECT_NE(svg.find("<title>T2 (SAMPLE_2), in valley: size 7"), std::string::npos) << layout.name;
    EXPECT_NE(svg.find("<title>plateau (GROUP_3): size 3"), std::string::npos) << layout.name;
    EXPECT_NE(svg.find("class=\"observed\""), std::string::npos) << layout.name;
  }
}

TEST_F(TablePrograms, AnObservedFileStillOverridesTheTable) {
  // The valley's 15 individuals hold at least its two most abundant species (9 + 6).
  dir.write("observed.csv", std::string(named_header) + "\n1,1,1,1,1,1,1,2,1\n");
  const ProcessResult r = run(with({"-q", "-n", "50", "-s", "5", "--groups", "habitats.csv"}, layouts[0].args),
                              {"null.csv", "--summary", "-", "--observed", "observed.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream summary(r.out);
  std::string line;
  std::getline(summary, line);
  for (const char* observed : {"1", "1", "1", "1", "1", "1", "1", "2", "1"}) {
    ASSERT_TRUE(std::getline(summary, line));
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    ASSERT_GT(fields.size(), 10U) << line;
    EXPECT_EQ(fields[10], observed) << line;
  }
}

// A richness that no subset of its column's size can hold stops the run before any
// placement, naming the column, the value and what the column can hold.
TEST_F(TablePrograms, AnImpossibleObservedRichnessStopsTheRunBeforeAnyOutput) {
  dir.write("observed.csv", std::string(named_header) + "\n1,1,1,1,1,1,1,1,1\n");
  const ProcessResult r = run(with({"-q", "-n", "50", "-s", "5", "--groups", "habitats.csv"}, layouts[0].args),
                              {"null.csv", "--summary", "summary.tsv", "--observed", "observed.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "seed: 5\nobserved file \"observed.csv\": column \"valley\" (GROUP_2) has an observed richness of 1, which "
            "no subset of its 15 individuals can have: they hold from 2 to 4 species; is it the observed richness of "
            "this data set, in its column order?\n");
  EXPECT_FALSE(dir.exists("null.csv"));
  EXPECT_FALSE(dir.exists("summary.tsv"));
}

TEST_F(TablePrograms, APlainResultsFileHasItsKeyBesideIt) {
  const ProcessResult r =
      run(with({"-q", "-n", "3", "-s", "1", "--groups", "habitats.csv"}, layouts[0].args), {"null.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(first_line(dir.read("null.txt")),
            "SAMPLE_1 SAMPLE_2 SAMPLE_3 SAMPLE_4 SAMPLE_5 SAMPLE_6 GROUP_1 GROUP_2 GROUP_3 ");
  EXPECT_EQ(dir.read("null.txt.columns.tsv"),
            "column\tkind\tname\tgroup\n"
            "SAMPLE_1\tsample\tT1\tslope\nSAMPLE_2\tsample\tT2\tvalley\nSAMPLE_3\tsample\tT3\tslope\n"
            "SAMPLE_4\tsample\tT4\tvalley\nSAMPLE_5\tsample\tT5\tplateau\nSAMPLE_6\tsample\tT6\tvalley\n"
            "GROUP_1\tgroup\tslope\t\nGROUP_2\tgroup\tvalley\t\nGROUP_3\tgroup\tplateau\t\n");
  // Without groups: the table's order, and a tab-separated results file.
  ASSERT_EQ(run(with({"-q", "-n", "3", "-s", "1"}, layouts[1].args), {"null.tsv"}).status, 0);
  EXPECT_EQ(first_line(dir.read("null.tsv")), "T1\tT2\tT3\tT4\tT5\tT6");
  EXPECT_FALSE(dir.exists("null.tsv.columns.tsv"));
}

// Parts of a named .csv run join into the single run's file, and the summary read from
// the parts, the second without a header, is the single file's.
TEST_F(TablePrograms, NamedResultsInPartsJoinIntoTheSingleRunAndSummariseAlike) {
  const std::vector<std::string> common =
      with({"-q", "-n", "300", "-s", "9", "--groups", "habitats.csv"}, layouts[0].args);
  ASSERT_EQ(run(common, {"single.csv"}).status, 0);
  std::string joined;
  for (const char* part : {"1/2", "2/2"}) {
    const std::string name = std::string("part") + part[0] + ".csv";
    const ProcessResult r = run(with(common, {"--part", part}), {name});
    ASSERT_EQ(r.status, 0) << part << ": " << r.err;
    joined += dir.read(name);
  }
  EXPECT_EQ(first_line(dir.read("part2.csv")).find("T2"), std::string::npos);
  EXPECT_EQ(joined, dir.read("single.csv"));
  const ProcessResult whole = run(with(common, {"--reuse", "--summary", "-"}), {"single.csv"});
  const ProcessResult parts = run(with(common, {"--reuse", "--summary", "-"}), {"part1.csv", "part2.csv"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  ASSERT_EQ(parts.status, 0) << parts.err;
  EXPECT_EQ(parts.out, whole.out);
}

TEST_F(TablePrograms, ReportsTheTableOnStandardError) {
  dir.write("empty.csv", ",a,b,c\ns1,0,0,1\ns2,0,0,0\n");
  const ProcessResult r = run({"--format", "sites-rows", "-n", "2", "-s", "3", "empty.csv", "out.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "seed: 3\nempty.csv: 2 samples, 3 species\n"
            "2 species with no individuals in any sample, kept: \"a\", \"b\"\n"
            "1 sample with no individuals, kept: \"s2\"\n"
            "3  species read from file.\ntotal abundance for all species combined is 1\n");
  const ProcessResult grouped =
      run(with({"-n", "2", "-s", "3", "--groups", "habitats.csv"}, layouts[0].args), {"out.txt"});
  EXPECT_EQ(grouped.err,
            "seed: 3\nforest.csv: 6 samples, 4 species; 3 groups from habitats.csv\n"
            "4  species read from file.\ntotal abundance for all species combined is 24\n");
}

// The fields of a line, split at sep; a trailing separator ends the last field.
std::vector<std::string> split_fields(const std::string& line, char sep) {
  std::vector<std::string> fields;
  std::istringstream split(line);
  for (std::string field; std::getline(split, field, sep);) fields.push_back(field);
  return fields;
}

// The columns of a results file by the names of the samples and groups: its header's in
// a .csv file, its key's for a plain one.
std::map<std::string, std::vector<std::string>> columns_by_name(const std::string& results, char sep,
                                                                const std::string& key = {}) {
  std::istringstream lines(results);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> names = split_fields(line, sep);
  if (!key.empty()) {
    std::istringstream key_lines(key);
    std::getline(key_lines, line);
    for (std::string& name : names) {
      const std::vector<std::string> entry =
          std::getline(key_lines, line) ? split_fields(line, '\t') : std::vector<std::string>{};
      EXPECT_GE(entry.size(), 3U) << line;
      if (entry.size() < 3) break;
      EXPECT_EQ(entry[0], name);
      name = entry[2];
    }
  }
  std::map<std::string, std::vector<std::string>> columns;
  while (std::getline(lines, line)) {
    const std::vector<std::string> fields = split_fields(line, sep);
    for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c) columns[names[c]].push_back(fields[c]);
  }
  return columns;
}

// The lines of a summary by the name of their sample or group, without the column's
// SAMPLE_i or GROUP_j: a table's summary names them itself, a plain data file's through
// its key.
std::map<std::string, std::string> summary_by_name(const std::string& summary, const std::string& key = {}) {
  std::map<std::string, std::string> names;
  std::istringstream key_lines(key);
  for (std::string line; std::getline(key_lines, line);) {
    const std::vector<std::string> entry = split_fields(line, '\t');
    names[entry.at(0)] = entry.at(2);
  }
  std::map<std::string, std::string> lines;
  std::istringstream text(summary);
  std::string line;
  std::getline(text, line);
  while (std::getline(text, line)) {
    const std::size_t tab = line.find('\t');
    if (key.empty()) {
      const std::size_t second = line.find('\t', tab + 1);
      lines[line.substr(tab + 1, second - tab - 1)] = line.substr(second);
    } else {
      lines[names[line.substr(0, tab)]] = line.substr(tab);
    }
  }
  return lines;
}

// --write-data: the plain data file, its samples group by group as a plain data file's
// groups need, its key and its observed richness; they give the table's numbers for every
// sample and group, and its summary, column by column by name.
TEST_F(TablePrograms, WriteDataMakesAPlainDataFileThatRunsAlike) {
  const ProcessResult r = run(with({"--groups", "habitats.csv", "--write-data", "forest.txt"}, layouts[0].args));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read("forest.txt"),
            "samples 6\n4 2 7 4 4 3\ngroups 3\n2 3 1\nspecies\nAcalypha_diversifolia 6\nAlseis_blackiana 9\n"
            "Inga,_sp._\"A\" 6\nZanthoxylum_ekmanii 3\n");
  EXPECT_EQ(dir.read("forest.txt.observed.txt"),
            "SAMPLE_1 SAMPLE_2 SAMPLE_3 SAMPLE_4 SAMPLE_5 SAMPLE_6 GROUP_1 GROUP_2 GROUP_3 \n2 2 2 1 2 2 3 3 2 \n");
  EXPECT_EQ(dir.read("forest.txt.columns.tsv"),
            "column\tkind\tname\tgroup\n"
            "SAMPLE_1\tsample\tT1\tslope\nSAMPLE_2\tsample\tT3\tslope\nSAMPLE_3\tsample\tT2\tvalley\n"
            "SAMPLE_4\tsample\tT4\tvalley\nSAMPLE_5\tsample\tT6\tvalley\nSAMPLE_6\tsample\tT5\tplateau\n"
            "GROUP_1\tgroup\tslope\t\nGROUP_2\tgroup\tvalley\t\nGROUP_3\tgroup\tplateau\t\n");
  EXPECT_FALSE(dir.exists("-"));

  for (const char* method : {"fast", "classic"}) {
    const std::vector<std::string> seed = {"-q", "-n",  "200", "-s", std::string(method) == "classic" ? "-77" : "77",
                                           "-m", method};
    ASSERT_EQ(
        run(with(seed, {"forest.txt", "plain.txt", "--summary", "plain.tsv", "--observed", "forest.txt.observed.txt"}))
            .status,
        0);
    ASSERT_EQ(
        run(with(with(seed, {"--groups", "habitats.csv"}), layouts[0].args), {"table.txt", "--summary", "table.tsv"})
            .status,
        0);
    const auto plain = columns_by_name(dir.read("plain.txt"), ' ', dir.read("forest.txt.columns.tsv"));
    EXPECT_EQ(plain.size(), 9U);
    EXPECT_EQ(plain, columns_by_name(dir.read("table.txt"), ' ', dir.read("table.txt.columns.tsv"))) << method;
    const auto plain_summary = summary_by_name(dir.read("plain.tsv"), dir.read("forest.txt.columns.tsv"));
    EXPECT_EQ(plain_summary.size(), 9U);
    EXPECT_EQ(plain_summary, summary_by_name(dir.read("table.tsv"))) << method;
  }
  // Given with the table, whose results keep its own order, that observed file is worth a
  // note; a named one is checked by its names.
  const ProcessResult mixed = run(with({"-n", "20", "-s", "3", "--groups", "habitats.csv"}, layouts[0].args),
                                  {"mixed.txt", "--summary", "mixed.tsv", "--observed", "forest.txt.observed.txt"});
  EXPECT_NE(mixed.err.find("note: observed file \"forest.txt.observed.txt\" is read in the table's order of the "
                           "samples, the results' order; the observed file that --write-data writes follows its "
                           "data file's order instead\n"),
            std::string::npos)
      << mixed.err;
}

// Groups that interleave along the table: the results keep the table's order of the
// plots, the groups follow in the order of their first appearance, and every column holds
// the numbers of the same table with its plots group by group, at any -j and --part.
TEST_F(TablePrograms, InterleavedGroupsKeepTheTableOrderWithTheNumbersOfTheGroupedTable) {
  // slope T1 T3, valley T2 T4 T6, plateau T5.
  dir.write("grouped.csv", sites_rows_csv({0, 2, 1, 3, 5, 4}));
  for (const char* method : {"fast", "classic"}) {
    const std::vector<std::string> common = {
        "-q",          "-n",   "300",      "-s",         std::string(method) == "classic" ? "-4242" : "4242",
        "-m",          method, "--format", "sites-rows", "--groups",
        "habitats.csv"};
    ASSERT_EQ(run(with(common, {"grouped.csv", "grouped.csv.out.csv"})).status, 0);
    EXPECT_EQ(first_line(dir.read("grouped.csv.out.csv")), "T1,T3,T2,T4,T6,T5,slope,valley,plateau");
    const auto grouped = columns_by_name(dir.read("grouped.csv.out.csv"), ',');
    ASSERT_EQ(grouped.size(), 9U);
    for (const std::vector<std::string>& more : std::vector<std::vector<std::string>>{{"-j", "1"}, {"-j", "3"}}) {
      ASSERT_EQ(run(with(with(common, more), {"forest.csv", "forest.out.csv"})).status, 0);
      EXPECT_EQ(first_line(dir.read("forest.out.csv")), named_header);
      EXPECT_EQ(columns_by_name(dir.read("forest.out.csv"), ','), grouped) << method << " " << more[1];
    }
    // Cut short after 100 rows, it is continued to the whole run's file.
    const std::string whole = dir.read("forest.out.csv");
    std::size_t cut = 0;
    for (int line = 0; line < 101; ++line) cut = whole.find('\n', cut) + 1;
    dir.write("forest.out.csv", whole.substr(0, cut));
    const ProcessResult resumed = run(with(common, {"--resume", "forest.csv", "forest.out.csv"}));
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(dir.read("forest.out.csv"), whole) << method;
    // In parts (fast only: the classic method runs one stream), and as a plain results
    // file with its key.
    if (std::string(method) == "classic") continue;
    std::string joined;
    for (const char* part : {"1/2", "2/2"}) {
      const std::string name = std::string("part") + part[0] + ".txt";
      const ProcessResult r = run(with(common, {"--part", part, "forest.csv", name}));
      ASSERT_EQ(r.status, 0) << part << ": " << r.err;
      joined += dir.read(name);
    }
    EXPECT_EQ(columns_by_name(joined, ' ', dir.read("part1.txt.columns.tsv")), grouped) << method;
  }
}

// Results whose columns are in another order than this table's are not summarised
// against it: by their run record, by their key, or by the names of their header.
TEST_F(TablePrograms, ResultsInAnotherOrderOfTheSamplesAreRefused) {
  dir.write("grouped.csv", sites_rows_csv({0, 2, 1, 3, 5, 4}));
  const std::vector<std::string> common = {"-q",       "-n",         "20",       "-s",          "8",
                                           "--format", "sites-rows", "--groups", "habitats.csv"};
  const struct {
    const char* results;
    bool without_record;
    const char* message;
  } cases[] = {
      {"old.txt", false, "results file \"old.txt\" was made from another data set: its run record says "},
      {"old.txt", true,
       "columns key \"old.txt.columns.tsv\", line 3: \"SAMPLE_2 sample T3 slope\", but this table and its groups "
       "give \"SAMPLE_2 sample T2 valley\""},
      {"old.csv", true, "results file \"old.csv\", line 1, column 2: expected \"T2\", found \"T3\""},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run(with(common, {"grouped.csv", c.results})).status, 0) << c.results;
    if (c.without_record) std::filesystem::remove(dir.path() / (std::string(c.results) + ".run.tsv"));
    const ProcessResult r = run(with(common, {"--reuse", "--summary", "s.tsv", "forest.csv", c.results}));
    EXPECT_EQ(r.status, 1) << c.results;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("s.tsv")) << c.results;
  }
}

// A table's margins and observed richness survive --write-data: random tables of every
// shape, zeros and non-consecutive groups included, against sums made here.
TEST_F(TablePrograms, MarginsAndObservedRichnessSurviveWriteData) {
  std::mt19937 rng(20261216);
  for (int round = 0; round < 12; ++round) {
    const int samples = 1 + static_cast<int>(rng() % 9);
    const int taxa = 1 + static_cast<int>(rng() % 8);
    const int groups = 1 + static_cast<int>(rng() % static_cast<unsigned>(samples));
    std::vector<std::vector<int>> cells(static_cast<std::size_t>(samples),
                                        std::vector<int>(static_cast<std::size_t>(taxa)));
    std::vector<int> group_of(static_cast<std::size_t>(samples));
    std::string table = "\"\"";
    for (int s = 0; s < taxa; ++s) table += ",\"sp " + std::to_string(s) + "\"";
    table += "\n";
    std::string grouping = "sample,group\n";
    for (int i = 0; i < samples; ++i) {
      table += "\"plot " + std::to_string(i) + "\"";
      for (int s = 0; s < taxa; ++s) {
        const int c = rng() % 3 == 0 ? static_cast<int>(rng() % 20) : 0;
        cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] = c;
        table += "," + std::to_string(c);
      }
      table += "\n";
      // Every group gets one sample first, the rest at random.
      group_of[static_cast<std::size_t>(i)] = i < groups ? i : static_cast<int>(rng() % static_cast<unsigned>(groups));
    }
    std::vector<int> listing(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i) listing[static_cast<std::size_t>(i)] = i;
    std::shuffle(listing.begin(), listing.end(), rng);
    // The groups are numbered by their first appearance among the table's samples,
    // whatever the order of the groups file.
    std::vector<int> number(static_cast<std::size_t>(groups), -1);
    int next = 0;
    for (int i = 0; i < samples; ++i) {
      int& n = number[static_cast<std::size_t>(group_of[static_cast<std::size_t>(i)])];
      if (n < 0) n = next++;
    }
    for (const int i : listing) {
      grouping += "\"plot " + std::to_string(i) + "\",g" + std::to_string(group_of[static_cast<std::size_t>(i)]) + "\n";
    }
    dir.write("random.csv", table);
    dir.write("random-groups.csv", grouping);
    const ProcessResult r = run(
        {"-q", "--format", "sites-rows", "--groups", "random-groups.csv", "--write-data", "random.txt", "random.csv"});
    ASSERT_EQ(r.status, 0) << r.err;

    // The samples the data file holds, in its order: group by group, table order within.
    std::vector<int> order;
    for (int g = 0; g < groups; ++g) {
      for (int i = 0; i < samples; ++i) {
        if (number[static_cast<std::size_t>(group_of[static_cast<std::size_t>(i)])] == g) order.push_back(i);
      }
    }
    std::istringstream text(dir.read("random.txt"));
    const DataSet data = parse_data(text);
    ASSERT_EQ(data.actsites, samples);
    ASSERT_EQ(data.actspp, taxa);
    std::vector<std::string> observed;
    std::set<int> group_species;
    std::vector<std::set<int>> in_group(static_cast<std::size_t>(groups));
    for (std::size_t k = 0; k < order.size(); ++k) {
      const auto& row = cells[static_cast<std::size_t>(order[k])];
      int size = 0;
      int richness = 0;
      for (int s = 0; s < taxa; ++s) {
        size += row[static_cast<std::size_t>(s)];
        richness += row[static_cast<std::size_t>(s)] > 0;
        if (row[static_cast<std::size_t>(s)] > 0) {
          in_group[static_cast<std::size_t>(
                       number[static_cast<std::size_t>(group_of[static_cast<std::size_t>(order[k])])])]
              .insert(s);
        }
      }
      EXPECT_EQ(data.tmpfill[k], size) << round;
      observed.push_back(std::to_string(richness));
    }
    for (int s = 0; s < taxa; ++s) {
      int abundance = 0;
      for (int i = 0; i < samples; ++i) abundance += cells[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)];
      EXPECT_EQ(data.abund[static_cast<std::size_t>(s)], abundance) << round;
    }
    ASSERT_EQ(data.groups, groups);
    std::string row;
    for (const std::string& o : observed) row += o + " ";
    for (const std::set<int>& g : in_group) row += std::to_string(g.size()) + " ";
    const std::string written = dir.read("random.txt.observed.txt");
    EXPECT_EQ(written.substr(written.find('\n') + 1), row + "\n") << round;
  }
}

// Bad input: status 1 and a message naming the file, line and column.
TEST_F(TablePrograms, BadInputIsNamedByFileLineAndColumn) {
  dir.write("bad.csv", "\"\",\"a\",\"b\"\n\"1\",0,3\n\"2\",2.5,0\n");
  dir.write("bad-groups.csv", "plot,habitat\n1,x\n3,y\n");
  dir.write("good.csv", "\"\",\"a\",\"b\"\n\"1\",0,3\n\"2\",2,0\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--format", "sites-rows", "bad.csv", "out.csv"},
       "bad.csv:3:2 (sample \"2\", species \"a\"): \"2.5\" is not a whole number of individuals: richness nulls need "
       "counts of individuals, not cover classes, percentages or other measures of abundance\n"},
      {{"--format", "sites-rows", "--groups", "bad-groups.csv", "good.csv", "out.csv"},
       "bad-groups.csv:3:1: the sample \"3\" is not in the table good.csv (--groups-subset skips the samples that "
       "the table lacks)\n"},
      {{"good.csv", "out.csv"},
       "good.csv does not start like a plain data file (\"samples N\" ...), a BIOM file, a QIIME 2 artifact, or a "
       "QIIME or mothur table: for a table of delimited text, give its layout with --format sites-rows, "
       "species-rows or long\n"},
      {{"--format", "sites-rows", "missing.csv", "out.csv"},
       "cannot open table file \"missing.csv\": No such file or directory\n"},
      {{"--format", "sites-rows", "folder.csv", "out.csv"}, "cannot read table file \"folder.csv\": Is a directory\n"},
  };
  std::filesystem::create_directory(dir.path() / "folder.csv");
  for (const auto& c : cases) {
    const ProcessResult r = run(with({"-q", "-s", "1"}, c.args));
    EXPECT_EQ(r.status, 1) << c.args.back();
    EXPECT_EQ(r.err, "seed: 1\n" + c.message);
    EXPECT_FALSE(dir.exists("out.csv"));
  }
}

// The classic placement names a species in 16 bits; a table may hold more species, which
// the fast method takes.
TEST_F(TablePrograms, TheClassicMethodSaysWhenATableHasTooManySpecies) {
  std::string header = "\"\"";
  std::string row = "\"p1\"";
  for (int s = 0; s < 65537; ++s) {
    header.append(",s").append(std::to_string(s));
    row.append(s == 0 ? ",3" : ",0");
  }
  dir.write("wide.csv", header + "\n" + row + "\n");
  const ProcessResult classic =
      run({"-q", "-m", "classic", "-s", "-1", "--format", "sites-rows", "wide.csv", "out.txt"});
  EXPECT_EQ(classic.status, 1);
  EXPECT_EQ(classic.err,
            "seed: -1\nERROR: the classic method places at most 6000 species, as richnull does; the data set has "
            "65537. The fast method takes it.\nProgram terminated.\n");
  const ProcessResult fast = run({"-q", "-n", "2", "-s", "1", "--format", "sites-rows", "wide.csv", "out.txt"});
  EXPECT_EQ(fast.status, 0) << fast.err;
}

TEST_F(TablePrograms, TableOptionsOutOfPlaceAreUsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {"--groups", "habitats.csv", "forest.csv", "out.txt"},
      {"--format", "plain", "--write-data", "x.txt", "forest.csv"},
      {"--format", "sites-rows", "--columns", "a,b,c", "forest.csv", "out.txt"},
      {"--format", "long", "--columns", "a,b", "long.csv", "out.txt"},
      {"--format", "sites-rows", "--group-columns", "a,b", "forest.csv", "out.txt"},
      {"--format", "sites-rows", "forest.txt", "out.txt"},
      {"--format", "sites-rows", "--sep", "ab", "forest.csv", "out.txt"},
      {"--format", "wide", "forest.csv", "out.txt"},
      {"--format", "sites-rows", "forest.csv"},
      {"--format", "sites-rows", "--write-data", "-", "forest.csv"},
      {"--format", "sites-rows", "--write-data", "x.txt", "--summary", "s.tsv", "forest.csv"},
  };
  for (const auto& args : cases) {
    const ProcessResult r = run(args);
    EXPECT_EQ(r.status, 2) << args[1] << " " << r.err;
    EXPECT_NE(r.err.find("Run with --help for more information."), std::string::npos) << r.err;
    EXPECT_FALSE(dir.exists("out.txt"));
  }
}

TEST_F(TablePrograms, AGroupNamedLikeASampleNeedsAPlainResultsFile) {
  dir.write("self.csv", "plot,group\nT1,T1\nT2,b\nT3,b\nT4,b\nT5,b\nT6,b\n");
  const ProcessResult r = run(with({"-q", "-s", "1", "--groups", "self.csv"}, layouts[0].args), {"out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "seed: 1\nresults file \"out.csv\": the name \"T1\" is a sample's and a group's; the header of a .csv or "
            ".tsv results file needs different names: rename the group, or write a plain results file, whose key "
            "names the columns\n");
  EXPECT_EQ(run(with({"-q", "-s", "1", "-n", "2", "--groups", "self.csv"}, layouts[0].args), {"out.txt"}).status, 0);
}

// A groups file as R's write.csv writes it without row.names = FALSE: its unnamed first
// column stops the run with the fix; groups of one sample each, as a column of sample
// names gives them, are warned of.
TEST(GroupsFromR, RowNamesStopAndSingleSampleGroupsWarnWithTheFix) {
  const TempDir dir;
  const std::string transect = RICHNULL_EXAMPLES "/transect.csv";
  std::string row_names_file = "\"\",\"plot\",\"habitat\"\n";
  std::string single = "plot,habitat\n";
  for (int i = 1; i <= 8; ++i) {
    const std::string plot = "T0" + std::to_string(i);
    row_names_file += "\"" + std::to_string(i) + "\",\"" + plot + "\",\"" + (i % 2 == 0 ? "dry" : "wet") + "\"\n";
    single += plot + ",h" + std::to_string(i) + "\n";
  }
  dir.write("rownames.csv", row_names_file);
  dir.write("single.csv", single);
  const auto run = [&](const std::string& groups, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"-s", "1", "-n", "10", "--format", "sites-rows", "--groups", groups};
    args.insert(args.end(), more.begin(), more.end());
    args.insert(args.end(), {transect, "out.txt"});
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  };
  const ProcessResult row_names = run("rownames.csv", {});
  EXPECT_EQ(row_names.status, 1);
  EXPECT_EQ(row_names.err,
            "seed: 1\ngroups file \"rownames.csv\", line 1: its first column has no name, as R's row "
            "names have none; write the file with write.csv(groups, \"rownames.csv\", row.names = "
            "FALSE), or name the columns to read with --group-columns\n");
  EXPECT_FALSE(dir.exists("out.txt"));
  // Columns named on the command line are read as asked.
  const ProcessResult chosen = run("rownames.csv", {"-q", "--group-columns", "plot,habitat"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  const ProcessResult one_each = run("single.csv", {"-q"});
  EXPECT_EQ(one_each.status, 0) << one_each.err;
  const ProcessResult warned = run("single.csv", {});
  EXPECT_EQ(warned.status, 0);
  EXPECT_NE(
      warned.err.find("warning: every group of groups file \"single.csv\" holds a single sample; if its group "
                      "column holds the samples' names (R's row names, written by write.csv without row.names = "
                      "FALSE), write it again with row.names = FALSE or choose the columns with --group-columns\n"),
      std::string::npos)
      << warned.err;
}

}  // namespace
}  // namespace richnull::batch
