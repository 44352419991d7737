/*
 * Turns placements and the table's abundances into the summary's numbers. summary_parts is the
 * shared path: it reads the buffer into a ResultsTally through tally_of, makes at most one exact
 * pass at the columns' sizes, and builds SummaryLines, either from the tally with exact fits added
 * or, when there are no iterations, from the distributions alone. named_columns_of then lays the
 * lines out column by column, choosing its fields from the first line's shape. summarize_and_plot
 * also takes the plot's curve from the same pass. expected_richness and exact_distribution check
 * every size first, then answer size by size in the order given.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "binding/binding.h"
#include "results/results_tally.h"
#include "summary/exact_summary.h"
#include "summary/exact_tables.h"
#include "summary/summary_table.h"
#include "summary/svg_plot.h"

namespace richnull::binding {

namespace {

using summary::SummaryLine;

// The curve behind the plot's band: richnull-batch's --curve-points default.
constexpr std::int64_t plot_curve_points = 200;

// Stands wherever a value cannot be given, such as a standard error over no iterations.
constexpr double not_defined = std::numeric_limits<double>::quiet_NaN();

// The Monte Carlo standard error of a share p of n iterations, as the summary file gives it.
double share_se(double p, std::uint64_t n) {
  // For example, p = 0.25 over n = 100 rows gives sqrt(0.25 * 0.75 / 100) = sqrt(0.001875), about
  // 0.0433.
  return n > 0 ? std::sqrt(p * (1.0 - p) / static_cast<double>(n)) : not_defined;
}

// The summary file's columns after "column" and "name", in its order, for the lines'
// shape: each a name and how a line gives its value.
struct Field {
  const char* name;
  double (*value)(const SummaryLine&);
};

// Only the first line decides which fields appear, so every line is read through that line's
// shape. The order is size, the Monte Carlo statistics, the exact expectation, observed and z, the
// Monte Carlo shares and their errors, then the exact fit's columns.
std::vector<Field> summary_fields(const SummaryLine& first) {
  std::vector<Field> fields{{"size", [](const SummaryLine& l) { return static_cast<double>(l.column.size); }}};
  if (first.monte_carlo) {
    fields.insert(fields.end(), {{"mean", [](const SummaryLine& l) { return l.stats.mean; }},
                                 {"sd", [](const SummaryLine& l) { return l.stats.sd; }},
                                 {"q025", [](const SummaryLine& l) { return l.stats.q025; }},
                                 {"median", [](const SummaryLine& l) { return l.stats.median; }},
                                 {"q975", [](const SummaryLine& l) { return l.stats.q975; }}});
  }
  fields.insert(fields.end(), {{"expected", [](const SummaryLine& l) { return l.exact.expected; }},
                               {"expected_sd", [](const SummaryLine& l) { return l.exact.sd; }},
                               {"observed", [](const SummaryLine& l) { return static_cast<double>(l.fit->observed); }},
                               {"z", [](const SummaryLine& l) { return l.fit->z; }}});
  if (first.monte_carlo) {
    // The standard errors take the line's own row count as n.
    fields.insert(fields.end(),
                  {{"p_lower", [](const SummaryLine& l) { return l.fit->shares.lower; }},
                   {"p_upper", [](const SummaryLine& l) { return l.fit->shares.upper; }},
                   {"p_lower_se", [](const SummaryLine& l) { return share_se(l.fit->shares.lower, l.stats.rows); }},
                   {"p_upper_se", [](const SummaryLine& l) { return share_se(l.fit->shares.upper, l.stats.rows); }}});
  }
  if (first.exact_fit) {
    fields.insert(
        fields.end(),
        {{"q025_exact", [](const SummaryLine& l) { return static_cast<double>(l.exact_fit->quantiles.q025); }},
         {"median_exact", [](const SummaryLine& l) { return static_cast<double>(l.exact_fit->quantiles.median); }},
         {"q975_exact", [](const SummaryLine& l) { return static_cast<double>(l.exact_fit->quantiles.q975); }},
         {"p_lower_exact", [](const SummaryLine& l) { return l.exact_fit->tails->lower; }},
         {"p_upper_exact", [](const SummaryLine& l) { return l.exact_fit->tails->upper; }},
         {"p_mid", [](const SummaryLine& l) { return l.exact_fit->tails->mid; }},
         {"ses_probit", [](const SummaryLine& l) { return l.exact_fit->tails->ses_probit; }},
         {"exact_error", [](const SummaryLine& l) { return l.exact_fit->error_bound; }}});
  }
  return fields;
}

// Both ends are allowed: size 0 and a size equal to every individual in the table.
void check_sizes(const Community& community, const std::vector<std::int64_t>& sizes) {
  const std::int64_t total = community.data().totind;
  for (const std::int64_t size : sizes) {
    if (size < 0 || size > total) {
      throw std::invalid_argument("the size " + std::to_string(size) + " is not a number of individuals from 0 to " +
                                  std::to_string(total) + ", the individuals in the table");
    }
  }
}

ResultsTally tally_of(const Community& community, const std::int32_t* buffer, std::int64_t iterations,
                      BufferOrder order) {
  const auto columns = static_cast<std::size_t>(community.columns());
  const bool row_major = order == BufferOrder::row_major;
  // Row-major buffers put row i, column c at i * columns + c; column-major ones at c * iterations
  // + i. With 3 columns and 10 iterations, row 2 of column 1 is at 7 in the first order and at 12
  // in the second.
  const auto value = [&](std::int64_t i, std::size_t c) {
    const auto column = static_cast<std::int64_t>(c);
    return buffer[row_major ? i * community.columns() + column : column * iterations + i];
  };
  // The tally keeps each column's histogram alone, so each column may be read in its own
  // order: its largest value first, so that the histogram is made once at its full length
  // instead of grown (and copied) up to twice that.
  std::vector<std::int64_t> largest_at(columns, 0);
  // The strict comparison keeps the earliest row that holds a column's largest value; largest_at
  // starts at row 0.
  for (std::int64_t i = 0; i < iterations; ++i) {
    for (std::size_t c = 0; c < columns; ++c) {
      if (value(i, c) > value(largest_at[c], c)) largest_at[c] = i;
    }
  }
  ResultsTally tally(columns);
  std::vector<std::int32_t> row(columns);
  for (std::int64_t i = 0; i < iterations; ++i) {
    for (std::size_t c = 0; c < columns; ++c) {
      // Swaps row 0 with that column's largest row and leaves every other row where it is, so each
      // row is still read exactly once. If largest_at[c] is 5, i = 0 reads row 5 and i = 5 reads
      // row 0; if it is 0, nothing moves.
      const std::int64_t swapped = i == 0 ? largest_at[c] : i == largest_at[c] ? 0 : i;
      row[c] = value(swapped, c);
    }
    tally.add(row);
  }
  return tally;
}

}  // namespace

namespace {

// The summary's lines and, for the plot, its exact curve: the columns' distributions,
// and the curve from them at their sizes and from the middles of the others'.
struct SummaryParts {
  std::vector<SummaryLine> lines;
  std::vector<summary::CurvePoint> curve;
};

SummaryParts summary_parts(const Community& community, const std::int32_t* buffer, std::int64_t iterations,
                           BufferOrder order, const SummaryRequest& request, bool with_curve) {
  if (iterations < 0) throw std::invalid_argument("the number of iterations is negative");
  // The pass also runs with no iterations, because the lines then come from the distributions
  // alone.
  const bool exact_pass = request.exact || iterations == 0;
  const std::vector<RichnessColumn>& columns = community.column_info();
  summary::ExpectedRichness exact(community.abundances());
  std::optional<summary::RichnessDistributions> dists;
  // The distributions are computed once here and serve both the exact fits and the plot's curve.
  if (exact_pass) {
    dists =
        summary::exact_distributions(community.abundances(), column_sizes(columns), request.progress, request.threads);
  }
  SummaryParts parts;
  if (iterations > 0) {
    parts.lines = summary::summarize(columns, tally_of(community, buffer, iterations, order), exact,
                                     &community.observed(), request.threads);
    // Without an exact pass the Monte Carlo lines carry no exact fit, and so the fields that need
    // one are left out.
    if (dists) summary::add_exact_fits(parts.lines, *dists);
  } else {
    parts.lines = summary::summarize_exact(columns, *dists, exact, &community.observed(), request.threads);
  }
  // Without an exact pass the curve stays empty.
  if (with_curve && dists) {
    parts.curve =
        summary::null_curve(community.abundances(), *dists,
                            summary::curve_sizes(columns, community.data().totind, plot_curve_points), request.threads);
  }
  return parts;
}

// Each field becomes one named column whose values follow the lines, one per column of the table
// in the caller's order.
NamedColumns named_columns_of(const std::vector<SummaryLine>& lines) {
  NamedColumns table;
  for (const Field& field : summary_fields(lines.front())) {
    table.names.emplace_back(field.name);
    std::vector<double>& values = table.values.emplace_back();
    values.reserve(lines.size());
    for (const SummaryLine& line : lines) values.push_back(field.value(line));
  }
  return table;
}

}  // namespace

NamedColumns summarize(const Community& community, const std::int32_t* buffer, std::int64_t iterations,
                       BufferOrder order, const SummaryRequest& request) {
  return named_columns_of(summary_parts(community, buffer, iterations, order, request, false).lines);
}

SummaryAndPlot summarize_and_plot(const Community& community, const std::int32_t* buffer, std::int64_t iterations,
                                  BufferOrder order, const SummaryRequest& request) {
  const SummaryParts parts = summary_parts(community, buffer, iterations, order, request, true);
  std::ostringstream svg;
  // The plot gets its own ExpectedRichness over the same abundances.
  summary::write_plot(svg, parts.lines, summary::ExpectedRichness(community.abundances()), parts.curve);
  return {named_columns_of(parts.lines), svg.str()};
}

std::vector<summary::RichnessMoments> expected_richness(const Community& community,
                                                        const std::vector<std::int64_t>& sizes, int threads) {
  check_sizes(community, sizes);
  summary::ExpectedRichness exact(community.abundances());
  // All the sizes are prepared together and shared out over threads before the moments are read
  // one size at a time.
  exact.prepare(sizes, threads);
  std::vector<summary::RichnessMoments> moments;
  moments.reserve(sizes.size());
  for (const std::int64_t size : sizes) moments.push_back(exact.moments(size));
  return moments;
}

std::vector<SizeDistribution> exact_distribution(const Community& community, const std::vector<std::int64_t>& sizes,
                                                 const summary::ExactProgress& progress, int threads) {
  check_sizes(community, sizes);
  const summary::RichnessDistributions dists =
      summary::exact_distributions(community.abundances(), sizes, progress, threads);
  std::vector<SizeDistribution> result;
  result.reserve(sizes.size());
  // Results follow the order of sizes; each copies its distribution's first richness,
  // probabilities and error bound.
  for (const std::int64_t size : sizes) {
    const summary::SupportPmf& pmf = dists.pmf(size);
    result.push_back({size, pmf.first, pmf.values, pmf.error_bound});
  }
  return result;
}

}  // namespace richnull::binding
