// The statistics behind richness_summary(): the null matrix tallied and summarised by the
// same code as richnull-batch's --summary.
#include <Rcpp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "results/results_tally.h"
#include "results/richness_columns.h"
#include "summary/expected_richness.h"
#include "summary/summary_table.h"

// null: iterations x columns; names, sizes and observed: one entry per column; abund: the
// individuals of each species. Returns the numeric columns of the summary, by name.
// [[Rcpp::export]]
Rcpp::List summarize_richness(Rcpp::IntegerMatrix null, std::vector<std::string> names, std::vector<double> sizes,
                              std::vector<int> observed, std::vector<int> abund, int threads) {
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
  summary::ExpectedRichness exact(abund);
  const std::vector<summary::SummaryLine> lines = summary::summarize(columns, tally, exact, &observed, threads);

  using Line = summary::SummaryLine;
  const auto column = [&lines](double (*field)(const Line&)) {
    Rcpp::NumericVector values(lines.size());
    for (std::size_t c = 0; c < lines.size(); ++c) values[static_cast<R_xlen_t>(c)] = field(lines[c]);
    return values;
  };
  return Rcpp::List::create(Rcpp::Named("mean") = column([](const Line& l) { return l.stats.mean; }),
                            Rcpp::Named("sd") = column([](const Line& l) { return l.stats.sd; }),
                            Rcpp::Named("q025") = column([](const Line& l) { return l.stats.q025; }),
                            Rcpp::Named("median") = column([](const Line& l) { return l.stats.median; }),
                            Rcpp::Named("q975") = column([](const Line& l) { return l.stats.q975; }),
                            Rcpp::Named("expected") = column([](const Line& l) { return l.exact.expected; }),
                            Rcpp::Named("expected_sd") = column([](const Line& l) { return l.exact.sd; }),
                            Rcpp::Named("z") = column([](const Line& l) { return l.fit->z; }),
                            Rcpp::Named("p_lower") = column([](const Line& l) { return l.fit->shares.lower; }),
                            Rcpp::Named("p_upper") = column([](const Line& l) { return l.fit->shares.upper; }));
}
