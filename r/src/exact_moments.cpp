// The exact expectation behind expected_richness(): richnull's own, as in its summary.
#include <Rcpp.h>

#include <cstdint>
#include <vector>

#include "summary/expected_richness.h"

// abund: the individuals of each species; sizes: whole numbers from 0 to their total.
// [[Rcpp::export]]
Rcpp::List exact_moments(std::vector<int> abund, std::vector<double> sizes, int threads) {
  richnull::summary::ExpectedRichness exact(abund);
  std::vector<std::int64_t> whole;
  for (const double size : sizes) whole.push_back(static_cast<std::int64_t>(size));
  exact.prepare(whole, threads);
  Rcpp::NumericVector expected(whole.size());
  Rcpp::NumericVector sd(whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const richnull::summary::RichnessMoments moments = exact.moments(whole[i]);
    expected[static_cast<R_xlen_t>(i)] = moments.expected;
    sd[static_cast<R_xlen_t>(i)] = moments.sd;
  }
  return Rcpp::List::create(Rcpp::Named("expected") = expected, Rcpp::Named("sd") = sd);
}
