/*
 * Tests the binding layer against the batch program's own engine and summary code. A Community is
 * built from sparse cells and a sample grouping, and it reorders the samples group by group into a
 * DataSet. The tests check that place() writes exactly the engine's rows into a caller's buffer,
 * and that summarize() reproduces the summary file's numbers. Tables come from from_rows, which
 * reverses the cell order and splits one cell, so the constructor has to sum repeated entries.
 * engine_rows and batch_summary build the reference results by calling the engine and summary code
 * directly, and expect_same_summary matches them to the binding's output by column name.
 */
#include "binding/binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/run_error.h"
#include "results/results_tally.h"
#include "summary/exact_summary.h"
#include "summary/summary_table.h"

namespace richnull::binding {
namespace {

// A table held as its cells: the vectors stay alive for the spans.
struct Cells {
  // Sample and taxon names. sample, taxon and count run in parallel with one entry per cell, and
  // sample and taxon are 0-based indices into these name lists.
  std::vector<std::string> samples;
  std::vector<std::string> taxa;
  std::vector<std::int32_t> sample;
  std::vector<std::int32_t> taxon;
  std::vector<double> count;

  TableCells view() const { return {samples, taxa, sample, taxon, count}; }
};

// Rows are samples, columns taxa; the cells go in backwards, zeros among them, and the
// last cell twice as two halves, as a sparse matrix with repeated entries holds it.
Cells from_rows(const std::vector<std::vector<double>>& rows) {
  Cells cells;
  // Names are 1-based, so row 0 is "s1". This is why the messages below name cells such as sample
  // "s2", taxon "t3".
  for (std::size_t i = 0; i < rows.size(); ++i) cells.samples.push_back(std::string("s").append(std::to_string(i + 1)));
  // rows must hold at least one row, and the taxa are counted from the first row only.
  for (std::size_t j = 0; j < rows.front().size(); ++j)
    cells.taxa.push_back(std::string("t").append(std::to_string(j + 1)));
  // Walks samples and taxa from the last down, so Community receives the cells in reverse order
  // with the zeros included. The front cell is the last row's last entry.
  for (std::size_t i = rows.size(); i-- > 0;) {
    for (std::size_t j = rows[i].size(); j-- > 0;) {
      cells.sample.push_back(static_cast<std::int32_t>(i));
      cells.taxon.push_back(static_cast<std::int32_t>(j));
      cells.count.push_back(rows[i][j]);
    }
  }
  // Worked case: four_samples ends in 2, so the front cell becomes 1 and a second cell of 1 for
  // (s4, t5) is appended, giving 21 cells for 20 entries. An odd last entry, or one below 2, stays
  // whole, as in the ExactValues table, which ends in 1.
  const double last = cells.count.front();
  if (last >= 2.0 && std::floor(last / 2.0) == last / 2.0) {
    cells.count.front() = last / 2.0;
    cells.sample.push_back(cells.sample.front());
    cells.taxon.push_back(cells.taxon.front());
    cells.count.push_back(last / 2.0);
  }
  return cells;
}

// Four samples, five taxa: s2 and s4 in group "b", s1 in "a", s3 in none.
const std::vector<std::vector<double>> four_samples{{3, 0, 1, 0, 0}, {0, 2, 0, 0, 1}, {1, 1, 1, 1, 0}, {0, 0, 4, 0, 2}};
// Indices point into the names vector, so 0 is "b" and 1 is "a"; -1 marks a sample with no group.
const SampleGrouping two_groups{{"b", "a"}, {1, 0, -1, 0}};

TEST(Community, OrdersTheSamplesGroupByGroupAndGivesTheColumnsInTheCallersOrder) {
  const Cells cells = from_rows(four_samples);
  const Community community(cells.view(), two_groups);
  // Data set order: b's s2 and s4, a's s1, then s3 in no group.
  EXPECT_EQ(community.data().tmpfill, (std::vector<std::int64_t>{3, 6, 4, 4}));
  EXPECT_EQ(community.data().sitegroup, (std::vector<std::int32_t>{2, 1}));
  // Abundances are column sums over all samples, from t1 = 3 + 1 = 4 to t5 = 1 + 2 = 3, 17 in all.
  // The split cell counts once at its full 2.
  EXPECT_EQ(community.abundances(), (std::vector<std::int64_t>{4, 3, 6, 1, 3}));
  EXPECT_EQ(community.data().totind, 17);
  // Maps each data set column to the caller's column. Data column 0 is s2, which is caller column
  // 1. Group b is column 4 in both orders, because groups follow samples in each.
  EXPECT_EQ(community.caller_column(), (std::vector<std::int64_t>{1, 3, 0, 2, 4, 5}));

  std::vector<std::string> labels;
  std::vector<std::string> names;
  std::vector<std::int64_t> sizes;
  for (const RichnessColumn& column : community.column_info()) {
    labels.push_back(column.label);
    names.push_back(column.name);
    sizes.push_back(column.size);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"s1", "s2", "s3", "s4", "b", "a"}));
  EXPECT_EQ(names, (std::vector<std::string>{"SAMPLE_1", "SAMPLE_2", "SAMPLE_3", "SAMPLE_4", "GROUP_1", "GROUP_2"}));
  // Sizes are in the caller's order; a group's size is the sum of its samples' sizes, so b = 3 + 6
  // = 9.
  EXPECT_EQ(sizes, (std::vector<std::int64_t>{4, 3, 4, 6, 9, 4}));
  // b = s2 + s4 holds t2, t3, t5.
  EXPECT_EQ(community.observed(), (std::vector<std::int32_t>{2, 2, 4, 2, 3, 2}));
}

TEST(Community, RefusesBadCellsNamingTheSampleTheTaxonAndTheValue) {
  const struct {
    double value;
    std::string message;
  } cases[] = {
      {2.5,
       "counts (sample \"s2\", taxon \"t3\"): \"2.5\" is not a whole number of individuals: richness nulls need counts "
       "of individuals, not cover classes, percentages or other measures of abundance"},
      {-1.0, "counts (sample \"s2\", taxon \"t3\"): \"-1\" is negative; counts of individuals are 0 or more"},
      {std::numeric_limits<double>::quiet_NaN(),
       "counts (sample \"s2\", taxon \"t3\"): \"NaN\" is a missing value; write 0 where the species was not found"},
      {std::numeric_limits<double>::infinity(),
       "counts (sample \"s2\", taxon \"t3\"): \"inf\" is more individuals than a count holds exactly here (at most "
       "9007199254740992)"},
      {1e17,
       "counts (sample \"s2\", taxon \"t3\"): \"1e+17\" is more individuals than a count holds exactly here (at most "
       "9007199254740992)"},
  };
  // Each case changes only the (s2, t3) entry, which from_rows never splits, so the message names
  // that cell and quotes the value as given.
  for (const auto& bad : cases) {
    std::vector<std::vector<double>> rows = four_samples;
    rows[1][2] = bad.value;
    const Cells cells = from_rows(rows);
    try {
      const Community community(cells.view(), two_groups);
      // Reached only when the constructor accepts the bad value. Any other exception type escapes
      // the loop and fails the test.
      ADD_FAILURE() << bad.value;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), bad.message);
    }
  }
}

TEST(Community, RefusesTablesAndGroupsOfTheWrongShape) {
  const Cells good = from_rows(four_samples);
  // Returns the message of the invalid_argument the constructor throws, or "accepted". Each case
  // below changes a copy of the good table in one place only.
  const auto message = [](const Cells& cells, const SampleGrouping& grouping) {
    try {
      const Community community(cells.view(), grouping);
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string("accepted");
  };
  Cells twice = good;
  twice.samples[3] = "s2";
  // Positions in messages are 1-based: samples[3] is sample 4.
  EXPECT_EQ(message(twice, {}), "the sample name \"s2\" is given twice (samples 2 and 4)");
  // Of several names given twice, the first to come again, with its first mention.
  Cells crossed = good;
  crossed.samples = {"b", "a", "b", "a"};
  EXPECT_EQ(message(crossed, {}), "the sample name \"b\" is given twice (samples 1 and 3)");
  Cells unnamed = good;
  unnamed.taxa[1] = "";
  EXPECT_EQ(message(unnamed, {}), "the name of taxon 2 is empty");
  Cells outside = good;
  // In from_rows' reversed order, cell index 4 is (s4, t1). Taxon index 5 is one past the five
  // taxa, and the message counts cells from 1.
  outside.taxon[4] = 5;
  EXPECT_EQ(message(outside, {}), "cell 5 lies outside the table's 4 samples and 5 taxa");
  // One sample name, no taxa and no cells.
  Cells empty;
  empty.samples = {"s1"};
  EXPECT_EQ(message(empty, {}), "the table has no samples or no taxa: it needs at least one of each");
  // Groups must give one entry per sample, and each index must lie below the number of names.
  // Every group needs a sample, and group names must differ.
  EXPECT_EQ(message(good, {{"a"}, {0, 0}}), "the groups are given for 2 samples; the table has 4");
  EXPECT_EQ(message(good, {{"a"}, {0, 1, 0, 0}}), "a sample's group 1 is not one of the 1 groups");
  EXPECT_EQ(message(good, {{"a", "b"}, {0, 0, 0, -1}}), "the group \"b\" has no samples");
  EXPECT_EQ(message(good, {{"a", "a"}, {0, 1, 0, 1}}), "the group name \"a\" is given twice (groups 1 and 2)");
  EXPECT_EQ(message(good, two_groups), "accepted");
}

// The rows that richnull-batch writes: the engine's text, one line per iteration, in the
// data set's columns.
std::vector<std::vector<std::int32_t>> engine_rows(const DataSet& data, sampling::Method method,
                                                   const sampling::Seed& seed, std::int64_t iterations) {
  // Runs the engine over the range {0, iterations} with two threads and gathers all the text the
  // sink receives. take returns true, so the run goes on to the end.
  sampling::RunRequest request;
  request.method = method;
  request.seed = seed;
  request.range = {0, iterations};
  request.threads = 2;
  std::string text;
  sampling::RowSink sink;
  sink.take = [&](std::string_view rows, std::int64_t) {
    text += rows;
    return true;
  };
  EXPECT_TRUE(sampling::run_placements(data, request, sink));
  std::istringstream lines(text);
  std::vector<std::vector<std::int32_t>> rows;
  // Each line becomes one row of integers, one per data set column.
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    std::vector<std::int32_t>& row = rows.emplace_back();
    for (std::int32_t value = 0; numbers >> value;) row.push_back(value);
  }
  return rows;
}

// 300 iterations: four full chunks and a short one.
TEST(Place, GivesTheEnginesRowsInTheCallersColumnsForEitherMethodAnyThreadsAndEitherOrder) {
  const Cells cells = from_rows(four_samples);
  const Community community(cells.view(), two_groups);
  constexpr std::int64_t iterations = 300;
  const auto width = static_cast<std::size_t>(community.columns());
  sampling::Seed seed;
  // The largest 64-bit fast seed and a negative classic seed go to both runs. The rows can only
  // match if place passes them on as the engine takes them.
  seed.fast = 18446744073709551615ULL;
  seed.classic = -12345;
  for (const sampling::Method method : {sampling::Method::fast, sampling::Method::classic}) {
    const auto expected = engine_rows(community.data(), method, seed, iterations);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(iterations));
    for (const int threads : {1, 3}) {
      for (const BufferOrder order : {BufferOrder::row_major, BufferOrder::column_major}) {
        // Filled with -1, so any cell that place never writes fails the comparison.
        std::vector<std::int32_t> buffer(iterations * width, -1);
        RunControl control;
        control.threads = threads;
        ASSERT_TRUE(place(community, method, seed, iterations, buffer.data(), order, control));
        for (std::size_t i = 0; i < expected.size(); ++i) {
          for (std::size_t c = 0; c < width; ++c) {
            const auto caller = static_cast<std::size_t>(community.caller_column()[c]);
            // Row i's data set column c lands at its caller column: i*width + caller row-major, or
            // caller*iterations + i column-major. For example, data column 0 (s2) of row 2 is cell
            // 2*6 + 1 = 13 in row-major order.
            const std::size_t cell = order == BufferOrder::row_major ? i * width + caller : caller * iterations + i;
            ASSERT_EQ(buffer[cell], expected[i][c]) << "row " << i << " column " << c << " threads " << threads;
          }
        }
      }
    }
  }
}

TEST(Place, StopsWhenTheCallerSaysSoAndPassesOnWhatTheCallerThrows) {
  const Cells cells = from_rows(four_samples);
  const Community community(cells.view(), two_groups);
  // 200 chunks of 64, so the third call of keep_going comes well before the end.
  constexpr std::int64_t iterations = 64 * 200;
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(iterations * community.columns()));
  for (const sampling::Method method : {sampling::Method::fast, sampling::Method::classic}) {
    std::vector<std::int64_t> heard;
    RunControl control;
    control.threads = 2;
    // Records each progress count and lets the run go on after the first two calls only, so place
    // must return false after the third.
    control.keep_going = [&heard](std::int64_t done) {
      heard.push_back(done);
      return heard.size() < 3;
    };
    EXPECT_FALSE(place(community, method, {}, iterations, buffer.data(), BufferOrder::row_major, control));
    ASSERT_EQ(heard.size(), 3U);
    // Progress counts rise and stop short of the end. The first must be a whole number of
    // 64-iteration chunks.
    EXPECT_TRUE(heard[0] > 0 && heard[0] < heard[1] && heard[1] < heard[2] && heard[2] < iterations);
    EXPECT_EQ(heard[0] % 64, 0);

    // A throwing keep_going must end place with that same exception, not with a false return.
    control.keep_going = [](std::int64_t) -> bool { throw std::runtime_error("interrupted"); };
    EXPECT_THROW(place(community, method, {}, iterations, buffer.data(), BufferOrder::row_major, control),
                 std::runtime_error);
  }
}

TEST(Place, RefusesATableBeyondTheClassicMethodsLimits) {
  Cells cells = from_rows({{1, 2}});
  // from_rows left cells (s1, t2) = 1, (s1, t1) = 1 and a second (s1, t2) = 1. These counts make
  // them 8333334, 0 and 1, which sum to 8333335 individuals in t2.
  cells.count = {8333334, 0, 1};
  // The Community accepts this table. Only the classic run refuses it, with a RunError rather than
  // invalid_argument.
  const Community community(cells.view(), {});
  std::vector<std::int32_t> buffer(2);
  EXPECT_THROW(place(community, sampling::Method::classic, {}, 1, buffer.data(), BufferOrder::row_major, {}), RunError);
}

// The summary file's text as richnull-batch writes it, from the same rows in the data
// set's columns.
std::string batch_summary(const Community& community, const std::vector<std::int32_t>& buffer,
                          std::int64_t iterations) {
  const DataSet& data = community.data();
  std::vector<RichnessColumn> columns;
  std::vector<std::int32_t> observed;
  // Column info and observed richness are put into data set order, the order the batch program
  // works in.
  for (const std::int64_t caller : community.caller_column()) {
    columns.push_back(community.column_info()[static_cast<std::size_t>(caller)]);
    observed.push_back(community.observed()[static_cast<std::size_t>(caller)]);
  }
  ResultsTally tally(columns.size());
  for (std::int64_t i = 0; i < iterations; ++i) {
    std::vector<std::int32_t> row;
    for (const std::int64_t caller : community.caller_column()) {
      // Row i is read from the row-major buffer in data set order, through each column's caller
      // position.
      row.push_back(buffer[static_cast<std::size_t>(i * community.columns() + caller)]);
    }
    tally.add(row);
  }
  summary::ExpectedRichness exact(data.abund);
  std::vector<summary::SummaryLine> lines;
  const summary::RichnessDistributions dists = summary::exact_distributions(data.abund, column_sizes(columns));
  // With no iterations there is nothing to tally, so the file holds the exact values alone.
  if (iterations > 0) {
    lines = summary::summarize(columns, tally, exact, &observed);
    summary::add_exact_fits(lines, dists);
  } else {
    lines = summary::summarize_exact(columns, dists, exact, &observed);
  }
  std::ostringstream out;
  summary::write_summary_table(out, lines);
  return out.str();
}

// Every number of the values against the summary file's six digits, column by column and
// line by line, matched by the name the file gives each line.
void expect_same_summary(const Community& community, const NamedColumns& values, const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> header;
  std::istringstream words(line);
  // The header splits on tabs. Its first two words head the name and label fields, and the rest
  // must be the value names, in order.
  for (std::string word; std::getline(words, word, '\t');) header.push_back(word);
  ASSERT_GE(header.size(), 3U);
  EXPECT_EQ(std::vector<std::string>(header.begin() + 2, header.end()), values.names);
  std::size_t count = 0;
  for (; std::getline(lines, line); ++count) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string field; std::getline(cells, field, '\t');) fields.push_back(field);
    std::size_t caller = 0;
    while (community.column_info()[caller].name != fields[0]) ++caller;
    EXPECT_EQ(fields[1], community.column_info()[caller].label);
    for (std::size_t k = 0; k < values.names.size(); ++k) {
      const double value = values.values[k][caller];
      // "NA" in the file must be NaN in the values.
      if (fields[k + 2] == "NA") {
        EXPECT_TRUE(std::isnan(value)) << values.names[k];
      } else {
        // Six decimals, or six significant digits for p-values and the like.
        EXPECT_NEAR(value, std::stod(fields[k + 2]), 5e-7 + 5e-6 * std::fabs(value))
            << values.names[k] << " of " << fields[1];
      }
    }
  }
  // One summary line per column, so the line count must equal the length of a value column.
  EXPECT_EQ(count, values.values.front().size());
}

TEST(Summarize, GivesTheSummaryFilesColumnsWithEveryDigit) {
  const Cells cells = from_rows(four_samples);
  const Community community(cells.view(), two_groups);
  constexpr std::int64_t iterations = 500;
  std::vector<std::int32_t> buffer(static_cast<std::size_t>(iterations * community.columns()));
  ASSERT_TRUE(place(community, sampling::Method::fast, {}, iterations, buffer.data(), BufferOrder::row_major, {}));
  const NamedColumns values = summarize(community, buffer.data(), iterations, BufferOrder::row_major, {});
  // 22 values with simulations, against 13 from the exact computation alone.
  EXPECT_EQ(values.names.size(), 22U);
  expect_same_summary(community, values, batch_summary(community, buffer, iterations));

  // A null buffer with zero iterations asks for the exact values only.
  const NamedColumns exact_only = summarize(community, nullptr, 0, BufferOrder::row_major, {});
  EXPECT_EQ(exact_only.names.size(), 13U);
  expect_same_summary(community, exact_only, batch_summary(community, buffer, 0));

  // With the plot, from the same pass over more sizes: the same numbers.
  const SummaryAndPlot with_plot = summarize_and_plot(community, buffer.data(), iterations, BufferOrder::row_major, {});
  EXPECT_EQ(with_plot.summary.names, values.names);
  for (std::size_t k = 0; k < values.values.size(); ++k) {
    for (std::size_t c = 0; c < values.values[k].size(); ++c) {
      const double ours = with_plot.summary.values[k][c];
      // Exact equality is required. NaN never equals itself, so two NaNs count as the same.
      EXPECT_TRUE(ours == values.values[k][c] || (std::isnan(ours) && std::isnan(values.values[k][c])));
    }
  }
  EXPECT_NE(with_plot.svg.find("<svg"), std::string::npos);
  EXPECT_NE(with_plot.svg.find("</svg>"), std::string::npos);

  SummaryRequest without_exact;
  // Without the exact values, the last name is a simulation one, p_upper_se.
  without_exact.exact = false;
  const NamedColumns monte_carlo =
      summarize(community, buffer.data(), iterations, BufferOrder::row_major, without_exact);
  EXPECT_EQ(monte_carlo.names.back(), "p_upper_se");
}

// Two samples of two individuals; taxa of 2, 1 and 1 individuals. A subset of 2 misses a
// taxon of 1 with chance 5/6 and the taxon of 2 with chance 5/6: expected richness 11/6;
// it holds a single taxon only when it is the two individuals of the first, 1 in 6.
TEST(ExactValues, AreThoseOfASmallTableWorkedByHand) {
  const Cells cells = from_rows({{2, 0, 0}, {0, 1, 1}});
  const Community community(cells.view(), {});
  // Size 0 gives richness 0, and size 4 takes all four individuals and so all 3 taxa. For size 2,
  // the pair AA comes once in 6 and every other pair holds two taxa, so Var = (1 + 5*4)/6 - 121/36
  // = 5/36.
  const std::vector<summary::RichnessMoments> moments = expected_richness(community, {0, 2, 4}, 2);
  EXPECT_DOUBLE_EQ(moments[0].expected, 0.0);
  EXPECT_DOUBLE_EQ(moments[1].expected, 11.0 / 6.0);
  EXPECT_NEAR(moments[1].sd, std::sqrt(5.0) / 6.0, 1e-15);
  EXPECT_DOUBLE_EQ(moments[2].expected, 3.0);

  // Distributions come back in the order the sizes are asked for, and probabilities[k] belongs to
  // richness first + k. Size 2 gives richness 1 with 1/6 and richness 2 with 5/6.
  const std::vector<SizeDistribution> dists = exact_distribution(community, {4, 2, 0}, {});
  ASSERT_EQ(dists.size(), 3U);
  EXPECT_EQ(dists[0].size, 4);
  EXPECT_EQ(dists[0].first, 3);
  EXPECT_EQ(dists[0].probabilities, std::vector<double>{1.0});
  EXPECT_EQ(dists[1].first, 1);
  ASSERT_EQ(dists[1].probabilities.size(), 2U);
  EXPECT_NEAR(dists[1].probabilities[0], 1.0 / 6.0, 1e-15);
  EXPECT_NEAR(dists[1].probabilities[1], 5.0 / 6.0, 1e-15);
  EXPECT_EQ(dists[2].first, 0);

  // A negative size, and one above the table's 4 individuals, are refused by both functions.
  for (const std::int64_t size : {-1, 5}) {
    EXPECT_THROW(expected_richness(community, {size}, 1), std::invalid_argument);
    EXPECT_THROW(exact_distribution(community, {size}, {}), std::invalid_argument);
  }
}

}  // namespace
}  // namespace richnull::binding
