/*
 * Turns a tally of iterations, the exact moments and an optional observation into one summary line
 * per column, and writes those lines as a tab-separated table. The header's optional columns
 * follow the first line alone, while each row writes its own optional fields in the same order.
 * All lines therefore need the same optional parts for their fields to line up.
 */
#include "summary/summary_table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "data/delimited_writer.h"
#include "summary/fixed_number.h"

namespace richnull::summary {

namespace {

// The Monte Carlo standard error of a share p of n iterations.
double share_se(double p, std::uint64_t n) {
  // This is the binomial standard error sqrt(p(1 - p) / n); e.g. p = 0.05 over 1000 iterations
  // gives about 0.0069, and no iterations give NaN.
  return n > 0 ? std::sqrt(p * (1.0 - p) / static_cast<double>(n)) : std::numeric_limits<double>::quiet_NaN();
}

// A name column follows the first when the columns carry the names of the user's files.
void write_header(std::ostream& out, const SummaryLine& first, bool with_names) {
  // The order here must match the writers below: Monte Carlo stats, expected, observed, then the
  // exact fit.
  out << (with_names ? "column\tname\tsize" : "column\tsize");
  if (first.monte_carlo) out << "\tmean\tsd\tq025\tmedian\tq975";
  out << "\texpected\texpected_sd";
  if (first.fit) {
    out << "\tobserved\tz";
    if (first.monte_carlo) out << "\tp_lower\tp_upper\tp_lower_se\tp_upper_se";
  }
  if (first.exact_fit) {
    out << "\tq025_exact\tmedian_exact\tq975_exact";
    if (first.exact_fit->tails) out << "\tp_lower_exact\tp_upper_exact\tp_mid\tses_probit";
    out << "\texact_error";
  }
  out << '\n';
}

void write_monte_carlo_stats(std::ostream& out, const ColumnStats& stats) {
  out << '\t' << fixed_number(stats.mean) << '\t' << fixed_number(stats.sd) << '\t' << fixed_number(stats.q025) << '\t'
      << fixed_number(stats.median) << '\t' << fixed_number(stats.q975);
}

void write_observed(std::ostream& out, const SummaryLine& line) {
  const ObservedFit& fit = *line.fit;
  out << '\t' << fit.observed << '\t' << fixed_number(fit.z);
  // Without iterations the shares and their errors are left out, just as the header leaves out
  // their columns.
  if (!line.monte_carlo) return;
  out << '\t' << significant_number(fit.shares.lower) << '\t' << significant_number(fit.shares.upper) << '\t'
      << significant_number(share_se(fit.shares.lower, line.stats.rows)) << '\t'
      << significant_number(share_se(fit.shares.upper, line.stats.rows));
}

void write_exact_fit(std::ostream& out, const ExactFit& fit) {
  out << '\t' << fit.quantiles.q025 << '\t' << fit.quantiles.median << '\t' << fit.quantiles.q975;
  if (fit.tails) {
    out << '\t' << significant_number(fit.tails->lower) << '\t' << significant_number(fit.tails->upper) << '\t'
        << significant_number(fit.tails->mid) << '\t' << significant_number(fit.tails->ses_probit);
  }
  out << '\t' << significant_number(fit.error_bound);
}

}  // namespace

std::vector<SummaryLine> summarize(const std::vector<RichnessColumn>& columns, const ResultsTally& tally,
                                   ExpectedRichness& exact, const std::vector<std::int32_t>* observed, int threads) {
  // Each column needs one tally histogram and, when there is an observation, one observed value.
  if (tally.columns() != columns.size() || (observed != nullptr && observed->size() != columns.size())) {
    throw std::invalid_argument("summary inputs differ in columns");
  }
  // The exact moments of every size are prepared at once, before moments() is asked for each
  // column.
  exact.prepare(column_sizes(columns), threads);
  std::vector<SummaryLine> lines;
  lines.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    SummaryLine line;
    line.column = columns[c];
    line.stats = column_stats(tally.histogram(c));
    line.exact = exact.moments(columns[c].size);
    if (observed != nullptr) {
      const std::int32_t value = (*observed)[c];
      // A zero sd, for a size that allows only one richness, makes z NaN instead of dividing by
      // zero.
      const double z = line.exact.sd > 0.0 ? (value - line.exact.expected) / line.exact.sd
                                           : std::numeric_limits<double>::quiet_NaN();
      line.fit = ObservedFit{value, z, tail_shares(tally.histogram(c), tally.rows(), value)};
    }
    lines.push_back(line);
  }
  return lines;
}

void write_summary_table(std::ostream& out, const std::vector<SummaryLine>& lines) {
  // With no lines, only a fixed header with the Monte Carlo columns is written.
  if (lines.empty()) {
    out << "column\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd\n";
    return;
  }
  // A single label anywhere adds the name field to every row, so all rows keep the same width.
  const bool with_names =
      std::any_of(lines.begin(), lines.end(), [](const SummaryLine& line) { return !line.column.label.empty(); });
  write_header(out, lines.front(), with_names);
  for (const SummaryLine& line : lines) {
    out << line.column.name;
    if (with_names) out << '\t' << quoted_field(line.column.label, '\t');
    out << '\t' << line.column.size;
    if (line.monte_carlo) write_monte_carlo_stats(out, line.stats);
    out << '\t' << fixed_number(line.exact.expected) << '\t' << fixed_number(line.exact.sd);
    if (line.fit) write_observed(out, line);
    if (line.exact_fit) write_exact_fit(out, *line.exact_fit);
    out << '\n';
  }
}

}  // namespace richnull::summary
