#include "summary/summary_table.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <stdexcept>

#include "data/delimited_writer.h"
#include "summary/fixed_number.h"

namespace richnull::summary {

std::vector<SummaryLine> summarize(const std::vector<RichnessColumn>& columns, const ResultsTally& tally,
                                   ExpectedRichness& exact, const std::vector<std::int32_t>* observed, int threads) {
  if (tally.columns() != columns.size() || (observed != nullptr && observed->size() != columns.size())) {
    throw std::invalid_argument("summary inputs differ in columns");
  }
  std::vector<std::int64_t> sizes;
  sizes.reserve(columns.size());
  for (const RichnessColumn& column : columns) sizes.push_back(column.size);
  exact.prepare(sizes, threads);
  std::vector<SummaryLine> lines;
  lines.reserve(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    SummaryLine line{columns[c], column_stats(tally.histogram(c)), exact.moments(columns[c].size), std::nullopt};
    if (observed != nullptr) {
      const std::int32_t value = (*observed)[c];
      const double z = line.exact.sd > 0.0 ? (value - line.exact.expected) / line.exact.sd
                                           : std::numeric_limits<double>::quiet_NaN();
      line.fit = ObservedFit{value, z, tail_shares(tally.histogram(c), tally.rows(), value)};
    }
    lines.push_back(line);
  }
  return lines;
}

void write_summary_table(std::ostream& out, const std::vector<SummaryLine>& lines) {
  const bool with_observed = !lines.empty() && lines.front().fit.has_value();
  const bool with_names =
      std::any_of(lines.begin(), lines.end(), [](const SummaryLine& line) { return !line.column.label.empty(); });
  out << (with_names ? "column\tname" : "column") << "\tsize\tmean\tsd\tq025\tmedian\tq975\texpected\texpected_sd";
  if (with_observed) out << "\tobserved\tz\tp_lower\tp_upper";
  out << '\n';
  for (const SummaryLine& line : lines) {
    out << line.column.name;
    if (with_names) out << '\t' << quoted_field(line.column.label, '\t');
    out << '\t' << line.column.size << '\t' << fixed_number(line.stats.mean) << '\t' << fixed_number(line.stats.sd)
        << '\t' << fixed_number(line.stats.q025) << '\t' << fixed_number(line.stats.median) << '\t'
        << fixed_number(line.stats.q975) << '\t' << fixed_number(line.exact.expected) << '\t'
        << fixed_number(line.exact.sd);
    if (with_observed) {
      out << '\t' << line.fit->observed << '\t' << fixed_number(line.fit->z) << '\t'
          << fixed_number(line.fit->shares.lower) << '\t' << fixed_number(line.fit->shares.upper);
    }
    out << '\n';
  }
}

}  // namespace richnull::summary
