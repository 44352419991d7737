// The statistics behind richness_summary(): the null matrix tallied and summarised by the
// same code as richnull-batch's --summary, with the exact columns from the same pass.
#include <Rcpp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "exact_pass.h"
#include "results/results_tally.h"
#include "results/richness_columns.h"
#include "summary/exact_summary.h"
#include "summary/expected_richness.h"
#include "summary/summary_table.h"

namespace {

using Line = richnull::summary::SummaryLine;

// One numeric column of the summary; NA where a line lacks the field (an undefined
// value, NaN, also becomes NA in R).
template <typename Field>
Rcpp::NumericVector column_of(const std::vector<Line>& lines, Field field) {
  Rcpp::NumericVector values(lines.size());
  for (std::size_t c = 0; c < lines.size(); ++c) {
    const double value = field(lines[c]);
    values[static_cast<R_xlen_t>(c)] = std::isnan(value) ? NA_REAL : value;
  }
  return values;
}

}  // namespace

// null: iterations x columns; names, sizes and observed: one entry per column; abund: the
// individuals of each species. Returns the numeric columns of the summary, by name, the
// exact ones when exact is set.
// [[Rcpp::export]]
Rcpp::List summarize_richness(Rcpp::IntegerMatrix null, std::vector<std::string> names, std::vector<double> sizes,
                              std::vector<int> observed, std::vector<double> abund, int threads, bool exact) {
  using namespace richnull;
  const auto width = static_cast<std::size_t>(null.ncol());
  std::vector<RichnessColumn> columns;
  for (std::size_t c = 0; c < width; ++c) columns.push_back({names[c], static_cast<std::int64_t>(sizes[c])});

  ResultsTally tally(width);
  std::vector<std::int32_t> row(width);
  const auto height = static_cast<std::size_t>(null.nrow());
  for (std::size_t i = 0; i < height; ++i) {
    for (std::size_t c = 0; c < width; ++c) row[c] = null(i, c);
    tally.add(row);
  }
  const std::vector<std::int64_t> abundances = r::whole_numbers(abund);
  summary::ExpectedRichness moments(abundances);
  std::vector<Line> lines = summary::summarize(columns, tally, moments, &observed, threads);

  const auto rows = static_cast<double>(height);
  const auto share_se = [rows](double p) { return std::sqrt(p * (1.0 - p) / rows); };
  Rcpp::List result = Rcpp::List::create(
      Rcpp::Named("mean") = column_of(lines, [](const Line& l) { return l.stats.mean; }),
      Rcpp::Named("sd") = column_of(lines, [](const Line& l) { return l.stats.sd; }),
      Rcpp::Named("q025") = column_of(lines, [](const Line& l) { return l.stats.q025; }),
      Rcpp::Named("median") = column_of(lines, [](const Line& l) { return l.stats.median; }),
      Rcpp::Named("q975") = column_of(lines, [](const Line& l) { return l.stats.q975; }),
      Rcpp::Named("expected") = column_of(lines, [](const Line& l) { return l.exact.expected; }),
      Rcpp::Named("expected_sd") = column_of(lines, [](const Line& l) { return l.exact.sd; }),
      Rcpp::Named("z") = column_of(lines, [](const Line& l) { return l.fit->z; }),
      Rcpp::Named("p_lower") = column_of(lines, [](const Line& l) { return l.fit->shares.lower; }),
      Rcpp::Named("p_upper") = column_of(lines, [](const Line& l) { return l.fit->shares.upper; }),
      Rcpp::Named("p_lower_se") = column_of(lines, [&](const Line& l) { return share_se(l.fit->shares.lower); }),
      Rcpp::Named("p_upper_se") = column_of(lines, [&](const Line& l) { return share_se(l.fit->shares.upper); }));
  if (!exact) return result;

  summary::add_exact_fits(lines, r::exact_pass(abundances, column_sizes(columns), threads));
  const auto quantiles = [](const Line& l) { return l.exact_fit->quantiles; };
  const auto tails = [](const Line& l) { return *l.exact_fit->tails; };
  result["q025_exact"] = column_of(lines, [&](const Line& l) { return static_cast<double>(quantiles(l).q025); });
  result["median_exact"] = column_of(lines, [&](const Line& l) { return static_cast<double>(quantiles(l).median); });
  result["q975_exact"] = column_of(lines, [&](const Line& l) { return static_cast<double>(quantiles(l).q975); });
  result["p_lower_exact"] = column_of(lines, [&](const Line& l) { return tails(l).lower; });
  result["p_upper_exact"] = column_of(lines, [&](const Line& l) { return tails(l).upper; });
  result["p_mid"] = column_of(lines, [&](const Line& l) { return tails(l).mid; });
  result["ses_probit"] = column_of(lines, [&](const Line& l) { return tails(l).ses_probit; });
  result["exact_error"] = column_of(lines, [](const Line& l) { return l.exact_fit->error_bound; });
  return result;
}
