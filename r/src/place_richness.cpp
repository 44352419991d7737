// The placements behind null_richness(): the engine's own entry points, as richnull-batch
// calls them, with the rows read back into an R matrix.
#include <Rcpp.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "community_data.h"
#include "row_text.h"
#include "run_monitor.h"
#include "sampling/methods.h"

// counts: sites x species, the sites ordered group by group; the result has one row per
// iteration and one column per site, then per group, in that order. The seed is a whole
// number that R has checked against the method's range.
// [[Rcpp::export]]
Rcpp::IntegerMatrix place_richness(Rcpp::IntegerMatrix counts, std::vector<std::string> species,
                                   std::vector<int> group_sizes, int iterations, double seed, bool classic, int threads,
                                   Rcpp::Nullable<Rcpp::Function> progress) {
  using namespace richnull;
  const DataSet data = r::community_data(counts.begin(), counts.nrow(), species, group_sizes);
  const std::int64_t columns = std::int64_t{data.actsites} + data.groups;
  Rcpp::IntegerMatrix table(iterations, static_cast<int>(columns));
  r::RunMonitor monitor(iterations, progress);
  std::int64_t filled = 0;
  sampling::RowSink sink;
  sink.take = [&](std::string_view rows, std::int64_t done) {
    filled += r::read_rows(rows, columns, filled, iterations, table.begin());
    monitor.update(done);
    return true;
  };
  sampling::RunRequest request;
  request.method = classic ? sampling::Method::classic : sampling::Method::fast;
  if (classic) {
    request.seed.classic = static_cast<std::int32_t>(seed);
  } else {
    request.seed.fast = static_cast<std::uint64_t>(seed);
  }
  request.range = {0, iterations};
  request.threads = threads;
  sampling::run_placements(data, request, sink);
  if (filled != iterations) throw std::runtime_error("the engine wrote fewer rows than asked for");
  monitor.finish();
  return table;
}
