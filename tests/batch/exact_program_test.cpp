// richnull-batch run as a program with the exact distribution's options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"
#include "support/xml_tree.h"

namespace richnull {
namespace {

using testing::ProcessResult;
using testing::TempDir;

const std::string meadow = RICHNULL_EXAMPLES "/meadow.txt";
const std::string meadow_observed = RICHNULL_EXAMPLES "/meadow-observed.txt";

// A tab-separated table with a header: every line as a map from header word to field.
std::vector<std::map<std::string, std::string>> read_table(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream words(line);
    std::string field;
    while (std::getline(words, field, '\t')) fields.push_back(field);
    if (header.empty()) {
      header = fields;
      continue;
    }
    EXPECT_EQ(fields.size(), header.size()) << line;
    std::map<std::string, std::string> row;
    for (std::size_t i = 0; i < fields.size() && i < header.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

double number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(ExactProgram, SummarisesPmfAndCurveFromTheExactDistributionAloneWithoutAResultsFile) {
  TempDir dir;
  const ProcessResult run =
      testing::run_process(RICHNULL_BATCH_BINARY,
                           {"-q", "--exact-only", meadow, "--summary", "-", "--observed", meadow_observed, "--pmf",
                            "pmf.tsv", "--curve", "curve.tsv", "--curve-points", "5", "--plot", "null.svg"},
                           "", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no placements, so no seed line
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
            "column\tsize\texpected\texpected_sd\tobserved\tz\tq025_exact\tmedian_exact\tq975_exact\tp_lower_exact"
            "\tp_upper_exact\tp_mid\tses_probit\texact_error");
  const auto summary = read_table(run.out);
  ASSERT_EQ(summary.size(), 15U);
  // The plot's size panel: the exact band behind the 15 columns.
  const testing::XmlElement svg = testing::parsexml(dir.read("null.svg"));
  EXPECT_EQ(svg.find("polygon", "exact-band").size(), 1U);
  EXPECT_EQ(svg.find("g", "column").size(), 15U);

  // Every column's probabilities sum to 1 and have the closed-form expectation as mean.
  const std::string pmf_text = dir.read("pmf.tsv");
  EXPECT_EQ(pmf_text.substr(0, pmf_text.find('\n')), "column\tsize\trichness\tprobability");
  const auto pmf = read_table(pmf_text);
  std::map<std::string, double> sums;
  std::map<std::string, double> means;
  for (const auto& row : pmf) {
    EXPECT_GT(number(row.at("probability")), 0.0) << "only the support is written";
    sums[row.at("column")] += number(row.at("probability"));
    means[row.at("column")] += number(row.at("richness")) * number(row.at("probability"));
  }
  ASSERT_EQ(sums.size(), 15U);
  for (std::size_t c = 0; c < summary.size(); ++c) {
    const std::string& name = summary[c].at("column");
    EXPECT_NEAR(sums[name], 1.0, 1e-12) << name;
    EXPECT_NEAR(means[name], number(summary[c].at("expected")), 1e-6) << name;
  }
  EXPECT_EQ(pmf.front().at("column"), "SAMPLE_1");
  EXPECT_EQ(pmf.back().at("column"), "GROUP_3");

  // The curve: the 5 spread sizes and the 15 column sizes, from nothing drawn to all.
  const std::string curve_text = dir.read("curve.tsv");
  EXPECT_EQ(curve_text.substr(0, curve_text.find('\n')), "size\tmean\tsd\tq025\tmedian\tq975");
  const auto curve = read_table(curve_text);
  ASSERT_GE(curve.size(), 5U);
  EXPECT_EQ(curve.front().at("size") + " " + curve.front().at("mean") + " " + curve.front().at("q975"), "0 0.000000 0");
  EXPECT_EQ(curve.back().at("sd"), "0.000000");  // all individuals hold every species
  for (const auto& line : summary) {
    bool found = false;
    for (const auto& point : curve) {
      if (point.at("size") != line.at("size")) continue;
      found = true;
      EXPECT_EQ(point.at("mean"), line.at("expected")) << line.at("column");
      EXPECT_EQ(point.at("q025") + " " + point.at("median") + " " + point.at("q975"),
                line.at("q025_exact") + " " + line.at("median_exact") + " " + line.at("q975_exact"));
    }
    EXPECT_TRUE(found) << line.at("column");
  }
}

TEST(ExactProgram, RefusesAResultsFileWithExactOnlyAndNeedsOneWithout) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--exact-only", "--summary", "-", meadow, "out.txt"}, "RESULTSFILE: --exact-only makes no placements"},
      {{"--exact-only", meadow}, "--exact-only: needs --summary, --plot, --pmf or --curve"},
      {{"--summary", "-", meadow}, "RESULTSFILE is required"},
      {{"--no-exact", "--pmf", "-", meadow, "out.txt"}, "--no-exact: cannot be given with --exact-only, --pmf"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const ProcessResult run = testing::run_process(RICHNULL_BATCH_BINARY, c.args, "", dir.path());
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("out.txt"));
  }
}

// The inputs are read before the exact pass: a results file that does not fit the data
// file stops the run before any table is written.
TEST(ExactProgram, ABadResultsFileStopsTheRunBeforeTheExactTablesAreWritten) {
  TempDir dir;
  const std::string results = dir.write("short.txt", "SAMPLE_1 SAMPLE_2 \n1 2 \n");
  const ProcessResult run = testing::run_process(
      RICHNULL_BATCH_BINARY,
      {"-q", "--reuse", "--summary", "s.tsv", "--pmf", "pmf.tsv", "--curve", "curve.tsv", meadow, results}, "",
      dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "results file \"" + results + "\", line 1, column 3: expected \"SAMPLE_3\", found the end of the line\n");
  for (const char* output : {"s.tsv", "pmf.tsv", "curve.tsv"}) EXPECT_FALSE(dir.exists(output)) << output;
}

// Before the work, a run whose exact distribution will take more than ten seconds says
// so on standard error, unless quiet; the meadow's says nothing. A results file that
// does not fit stops each run right after, so that nothing long is run here.
TEST(ExactProgram, SaysBeforeTheWorkWhatALongExactDistributionWillTake) {
  TempDir dir;
  // 20000 species of 5000 abundances, 200 samples of sizes far apart: minutes of work.
  std::ostringstream data;
  std::int64_t total = 0;
  std::ostringstream species;
  for (std::int64_t i = 0; i < 20000; ++i) {
    const std::int64_t abundance = 1 + i * 7919 % 5000;
    species << "s" << i << ' ' << abundance << '\n';
    total += abundance;
  }
  data << "samples 200\n";
  for (std::int64_t k = 0; k < 199; ++k) {
    data << 20000 + 2000 * k << '\n';
    total -= 20000 + 2000 * k;
  }
  data << total << "\nspecies\n" << species.str();
  dir.write("deep.txt", data.str());
  const std::string results = dir.write("short.txt", "SAMPLE_1 SAMPLE_2 \n1 2 \n");
  const std::string misfit =
      "results file \"" + results + "\", line 1, column 3: expected \"SAMPLE_3\", found the end of the line\n";
  const auto run = [&](const std::string& data_file, bool quiet) {
    std::vector<std::string> args{"-j", "1", "--reuse", "--summary", "s.tsv", data_file, results};
    if (quiet) args.insert(args.begin(), "-q");
    return testing::run_process(RICHNULL_BATCH_BINARY, args, "", dir.path());
  };

  const ProcessResult noted = run("deep.txt", false);
  EXPECT_EQ(noted.status, 1);
  const std::regex note(
      "\nnote: the exact distribution of 200 sizes will take about [0-9]+ (s|min) on 1 thread "
      "\\(--no-exact leaves it out\\)\n");
  EXPECT_TRUE(std::regex_search(noted.err, note)) << noted.err;
  EXPECT_TRUE(noted.err.ends_with(misfit)) << noted.err;

  const ProcessResult quiet = run("deep.txt", true);
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err, misfit);

  const ProcessResult small = run(meadow, false);
  EXPECT_EQ(small.status, 1);
  EXPECT_EQ(small.err.find("note: the exact distribution"), std::string::npos) << small.err;
  EXPECT_TRUE(small.err.ends_with(misfit)) << small.err;
}

// The exact columns against fast placements of the meadow: every Monte Carlo p-value
// lies within 4 of its standard errors of the exact one, allowing the 1 / (n + 1) that
// counting the observation as an iteration adds, and the Monte Carlo mean within 4 of its.
TEST(ExactProgram, AgreesWithFastPlacementsOfTheMeadowWithinTheirMonteCarloError) {
  TempDir dir;
  constexpr double iterations = 20000;
  const ProcessResult run = testing::run_process(
      RICHNULL_BATCH_BINARY,
      {"-q", "-n", "20000", "-s", "7", meadow, "out.txt", "--summary", "-", "--observed", meadow_observed}, "",
      dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const auto summary = read_table(run.out);
  ASSERT_EQ(summary.size(), 15U);
  for (const auto& line : summary) {
    for (const char* tail : {"p_lower", "p_upper"}) {
      const double exact = number(line.at(std::string(tail) + "_exact"));
      const double se = std::sqrt(exact * (1 - exact) / iterations);
      EXPECT_NEAR(number(line.at(tail)), exact, 4 * se + 2 / (iterations + 1)) << line.at("column") << ' ' << tail;
      EXPECT_NEAR(number(line.at(std::string(tail) + "_se")), se, 1e-3) << line.at("column") << ' ' << tail;
    }
    EXPECT_NEAR(number(line.at("mean")), number(line.at("expected")),
                4 * number(line.at("expected_sd")) / std::sqrt(iterations))
        << line.at("column");
    EXPECT_NEAR(number(line.at("median")), number(line.at("median_exact")), 1.0) << line.at("column");
  }
}

// Billions of individuals still get the exact columns, with their error bound: two
// species, one of them a single individual, which half of the individuals hold.
TEST(ExactProgram, ADataSetOfBillionsOfIndividualsHasTheExactColumns) {
  TempDir dir;
  dir.write("huge.txt", "samples 2\n1500000000 1500000000\nspecies\na 2999999999\nb 1\n");
  const ProcessResult run = testing::run_process(
      RICHNULL_BATCH_BINARY, {"-q", "-n", "3", "-s", "1", "huge.txt", "out.txt", "--summary", "-"}, "", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "seed: 1\n");
  const auto summary = read_table(run.out);
  ASSERT_EQ(summary.size(), 2U);
  for (const auto& line : summary) {
    EXPECT_EQ(line.at("q025_exact") + " " + line.at("q975_exact"), "1 2") << line.at("column");
    EXPECT_GT(number(line.at("exact_error")), 0.0) << line.at("column");
    EXPECT_LE(number(line.at("exact_error")), 1e-6) << line.at("column");
  }
}

}  // namespace
}  // namespace richnull
