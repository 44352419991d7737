// The exact expectation behind expected_richness() and the exact distribution behind
// exact_distribution(): richnull's own, as in its summary.
#include <Rcpp.h>

#include <cstdint>
#include <vector>

#include "exact_pass.h"
#include "summary/expected_richness.h"

// abund: the individuals of each species; sizes: whole numbers from 0 to their total.
// [[Rcpp::export]]
Rcpp::List exact_moments(std::vector<double> abund, std::vector<double> sizes, int threads) {
  richnull::summary::ExpectedRichness exact(richnull::r::whole_numbers(abund));
  const std::vector<std::int64_t> whole = richnull::r::whole_numbers(sizes);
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

// The probabilities of richness 0 to the species with individuals, one column per size of
// sizes, in their order.
// [[Rcpp::export]]
Rcpp::NumericMatrix exact_pmfs(std::vector<double> abund, std::vector<double> sizes, int threads) {
  const std::vector<std::int64_t> whole = richnull::r::whole_numbers(sizes);
  const richnull::summary::RichnessDistributions dists =
      richnull::r::exact_pass(richnull::r::whole_numbers(abund), whole, threads);
  Rcpp::NumericMatrix pmfs(dists.species + 1, static_cast<int>(whole.size()));
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const richnull::summary::SupportPmf& pmf = dists.pmf(whole[i]);
    std::copy(pmf.values.begin(), pmf.values.end(),
              pmfs.column(static_cast<int>(i)).begin() + static_cast<std::ptrdiff_t>(pmf.first));
  }
  return pmfs;
}
