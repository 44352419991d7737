/*
 * Tests the summary layer: per-column statistics and tail shares on small hand-built histograms,
 * then the tab-separated summary table. The table tests read five iterations of the two-sample
 * data set from text, summarize them against ExpectedRichness with an optional observed row, and
 * can append exact fits from exact_distributions. The output is checked as a whole string or by
 * line endings. The last test sends summarize_exact output straight to write_summary_table, so
 * only the exact and expected columns appear.
 */
#include "summary/summary_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "results/richness_files.h"
#include "summary/column_stats.h"
#include "summary/exact_summary.h"
#include "support/summary_fixture.h"

namespace richnull::summary {
namespace {

using testing::dataset;
using testing::two_samples;

// Builds a one-column tally, adding each value as a one-element row, and returns that column's
// histogram, so the statistics see the values as iterations.
RichnessHistogram histogramof(const std::vector<std::int32_t>& values) {
  ResultsTally tally(1);
  for (const std::int32_t v : values) tally.add({v});
  return tally.histogram(0);
}

struct QuantileCase {
  std::vector<std::int32_t> values;
  double mean, sd, q025, median, q975;
};

// Type-7 quantiles take h = (n - 1) p and interpolate between sorted values floor(h) and ceil(h).
// For 1 1 3 4 5 at p = 0.975, h = 3.9 gives 4 + 0.9 (5 - 4) = 4.9. The sd divides the squared
// deviations by n - 1: 12.8 / 4 = 3.2.
TEST(ColumnStats, AreMeanSampleSdAndType7QuantilesOfTheIterations) {
  const QuantileCase cases[] = {
      // sorted 1 1 3 4 5: h = 0.1, 2, 3.9
      {{3, 1, 4, 1, 5}, 2.8, std::sqrt(3.2), 1.0, 3.0, 4.9},
      // h = 0.025, 0.5, 0.975 between the only two values
      {{10, 0}, 5.0, std::sqrt(50.0), 0.25, 5.0, 9.75},
      // 41 values 0 ... 40: h = 1, 20, 39 fall on values
      {[] {
         std::vector<std::int32_t> v;
         for (std::int32_t i = 40; i >= 0; --i) v.push_back(i);
         return v;
       }(),
       20.0, std::sqrt(143.5), 1.0, 20.0, 39.0},
  };
  for (const QuantileCase& c : cases) {
    const ColumnStats stats = column_stats(histogramof(c.values));
    EXPECT_EQ(stats.rows, c.values.size());
    EXPECT_DOUBLE_EQ(stats.mean, c.mean);
    EXPECT_DOUBLE_EQ(stats.sd, c.sd);
    EXPECT_DOUBLE_EQ(stats.q025, c.q025);
    EXPECT_DOUBLE_EQ(stats.median, c.median);
    EXPECT_DOUBLE_EQ(stats.q975, c.q975);
  }
  // With one iteration the sample sd divides by zero and is NaN, while every quantile is the
  // single value.
  const ColumnStats single = column_stats(histogramof({7}));
  EXPECT_TRUE(std::isnan(single.sd));
  EXPECT_EQ(single.q025, 7.0);
  EXPECT_EQ(single.q975, 7.0);
}

// With the observed value counted as a sixth iteration, lower = (iterations <= observed + 1) / 6
// and upper = (iterations >= observed + 1) / 6. For observed 4, four values are <= 4, giving 5/6,
// and two are >= 4, giving 3/6.
TEST(TailShares, CountTheObservationAsOneMoreIteration) {
  const RichnessHistogram histogram = histogramof({3, 1, 4, 1, 5});
  const struct {
    std::int32_t observed;
    double lower, upper;
  } cases[] = {{0, 1.0 / 6, 6.0 / 6}, {1, 3.0 / 6, 6.0 / 6}, {4, 5.0 / 6, 3.0 / 6}, {9, 6.0 / 6, 1.0 / 6}};
  for (const auto& c : cases) {
    const TailShares shares = tail_shares(histogram, 5, c.observed);
    EXPECT_DOUBLE_EQ(shares.lower, c.lower) << c.observed;
    EXPECT_DOUBLE_EQ(shares.upper, c.upper) << c.observed;
  }
}

// Five hand-made iterations of the two-sample data set and the observed row 1 2 3, with
// the exact fits when with_exact.
std::string summarytext(bool with_observed, bool with_exact = false) {
  const DataSet data = dataset(two_samples);
  const std::vector<RichnessColumn> columns = richness_columns(data);
  // The header row names the columns, and each later row is one iteration's richness per column.
  std::istringstream results("SAMPLE_1 SAMPLE_2 GROUP_1 \n2 1 3 \n1 2 3 \n2 2 3 \n2 2 3 \n2 1 3 \n");
  const ResultsTally tally = read_results(results, "r.txt", columns, 3);
  std::istringstream observedtext("SAMPLE_1 SAMPLE_2 GROUP_1 \n1 2 3 \n");
  const std::vector<std::int32_t> observed = read_observed(observedtext, "o.txt", columns, 3);
  ExpectedRichness exact(data.abund);
  // A null observed pointer leaves out the observed, z, tail and standard-error columns.
  std::vector<SummaryLine> lines = summarize(columns, tally, exact, with_observed ? &observed : nullptr);
  // Sizes 2 and 4 are the sample and group sizes, so each column finds its exact distribution.
  if (with_exact) add_exact_fits(lines, exact_distributions(data.abund, {2, 4}));
  std::ostringstream out;
  write_summary_table(out, lines);
  return out.str();
}

// SAMPLE_1 has one iteration <= 1, so p_lower = 2/6, and its standard error is sqrt((1/3)(2/3)/5)
// = 0.210819. A share of exactly 1 has standard error 0.
TEST(SummaryTable, HoldsTheStatisticsTheExactMomentsAndTheObservedFit) {
  // SAMPLE_1 sorted 1 2 2 2 2, SAMPLE_2 1 1 2 2 2; the exact sample moments are 11/6
  // and sqrt(5)/6, so the observed 1 lies sqrt(5) sds below. The group cannot vary: its
  // z is undefined.
  EXPECT_EQ(summarytext(true),
            "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\tobserved\tz\tp_lower\tp_upper"
            "\tp_lower_se\tp_upper_se\n"
            "SAMPLE_1\t2\t1.800000\t0.447214\t1.100000\t2.000000\t2.000000\t1.833333\t0.372678\t1\t-2.236068\t0.333333"
            "\t1\t0.210819\t0\n"
            "SAMPLE_2\t2\t1.600000\t0.547723\t1.000000\t2.000000\t2.000000\t1.833333\t0.372678\t2\t0.447214\t1"
            "\t0.666667\t0\t0.210819\n"
            "GROUP_1\t4\t3.000000\t0.000000\t3.000000\t3.000000\t3.000000\t3.000000\t0.000000\t3\tNA\t1"
            "\t1\t0\t0\n");
  EXPECT_EQ(summarytext(false),
            "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\n"
            "SAMPLE_1\t2\t1.800000\t0.447214\t1.100000\t2.000000\t2.000000\t1.833333\t0.372678\n"
            "SAMPLE_2\t2\t1.600000\t0.547723\t1.000000\t2.000000\t2.000000\t1.833333\t0.372678\n"
            "GROUP_1\t4\t3.000000\t0.000000\t3.000000\t3.000000\t3.000000\t3.000000\t0.000000\n");
}

TEST(SummaryTable, AddsTheExactQuantilesAndTailsAfterTheMonteCarloColumns) {
  // Of the 6 pairs of the 4 individuals (a a b c) one holds 1 species, the others 2:
  // P(R = 1) = 1/6. The observed 1 has P(R <= 1) = 1/6, P(R >= 1) = 1, mid-p 1/12 and
  // probit SES Phi^-1(1/12); the observed 2 has 1, 5/6, 7/12 and Phi^-1(7/12). The group
  // always holds 3: mid-p 1/2, SES 0.
  const std::string exact_header = "\tq025_exact\tmedian_exact\tq975_exact";
  const std::string tails_header = "\tp_lower_exact\tp_upper_exact\tp_mid\tses_probit";
  // The pass is exact up to rounding: its rows carry an error bound of 0.
  const std::string error_header = "\texact_error";
  const std::string with_observed = summarytext(true, true);
  EXPECT_EQ(with_observed.substr(0, with_observed.find('\n') + 1),
            "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\tobserved\tz\tp_lower\tp_upper"
            "\tp_lower_se\tp_upper_se" +
                exact_header + tails_header + error_header + "\n");
  // Each row ends with the two standard errors, then q025/median/q975 exact, the exact lower and
  // upper tails, mid-p, the probit SES and the error bound.
  const std::string line_ends[] = {
      "\t0.210819\t0\t1\t2\t2\t0.166667\t1\t0.0833333\t-1.38299\t0\n",
      "\t0\t0.210819\t1\t2\t2\t1\t0.833333\t0.583333\t0.210428\t0\n",
      "\t0\t0\t3\t3\t3\t1\t1\t0.5\t0\t0\n",
  };
  // Skips the header so that each pass takes one data row.
  std::size_t from = with_observed.find('\n') + 1;
  for (const std::string& end : line_ends) {
    // The + 1 keeps the newline in the line, matching the trailing "\n" of each expected ending.
    const std::size_t line_end = with_observed.find('\n', from) + 1;
    const std::string line = with_observed.substr(from, line_end - from);
    EXPECT_TRUE(line.ends_with(end)) << line;
    from = line_end;
  }
  // Without an observation only the quantiles come.
  EXPECT_EQ(summarytext(false, true),
            "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd" + exact_header + error_header +
                "\n"
                "SAMPLE_1\t2\t1.800000\t0.447214\t1.100000\t2.000000\t2.000000\t1.833333\t0.372678\t1\t2\t2\t0\n"
                "SAMPLE_2\t2\t1.600000\t0.547723\t1.000000\t2.000000\t2.000000\t1.833333\t0.372678\t1\t2\t2\t0\n"
                "GROUP_1\t4\t3.000000\t0.000000\t3.000000\t3.000000\t3.000000\t3.000000\t0.000000\t3\t3\t3\t0\n");
}

// Without a tally only size, expected moments, observed and z precede the exact columns. The z
// still comes from the exact moments, and it is NA where the expected sd is 0.
TEST(SummaryTable, FromTheExactDistributionAloneLeavesTheMonteCarloColumnsOut) {
  const DataSet data = dataset(two_samples);
  const std::vector<RichnessColumn> columns = richness_columns(data);
  ExpectedRichness exact(data.abund);
  const std::vector<std::int32_t> observed{1, 2, 3};
  std::ostringstream out;
  write_summary_table(out, summarize_exact(columns, exact_distributions(data.abund, {2, 4}), exact, &observed));
  EXPECT_EQ(out.str(),
            "column\tsize\texpected\texpected_sd\tobserved\tz\tq025_exact\tmedian_exact\tq975_exact\tp_lower_exact"
            "\tp_upper_exact\tp_mid\tses_probit\texact_error\n"
            "SAMPLE_1\t2\t1.833333\t0.372678\t1\t-2.236068\t1\t2\t2\t0.166667\t1\t0.0833333\t-1.38299\t0\n"
            "SAMPLE_2\t2\t1.833333\t0.372678\t2\t0.447214\t1\t2\t2\t1\t0.833333\t0.583333\t0.210428\t0\n"
            "GROUP_1\t4\t3.000000\t0.000000\t3\tNA\t3\t3\t3\t1\t1\t0.5\t0\t0\n");
}

}  // namespace
}  // namespace richnull::summary
