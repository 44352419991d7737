// The placements behind null_richness(): the engine's own entry points, as richnull-batch
// calls them, with the rows read back into an R matrix.
#include <Rcpp.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "community_data.h"
#include "data/run_error.h"
#include "memory_budget.h"
#include "row_text.h"
#include "run_monitor.h"
#include "sampling/fast_plan.h"
#include "sampling/methods.h"

namespace {

// The fast method's strategy and threads, planned as richnull-batch plans them by
// default.
richnull::sampling::FastPlan fast_plan(const richnull::DataSet& data, int threads) {
  using namespace richnull;
  const std::int64_t budget = r::memory_budget();
  const std::int64_t one_thread = sampling::fast_thread_bytes(data, sampling::Strategy::sequential);
  if (one_thread > budget) {
    throw RunError(RunError::Problem::memory_budget, "the fast method needs " + sampling::byte_count(one_thread) +
                                                         " for the working tables of one thread, more than a "
                                                         "quarter of the memory, " +
                                                         sampling::byte_count(budget));
  }
  return sampling::plan_fast_run(data, budget, threads);
}

}  // namespace

// counts: sites x species, the sites ordered group by group; the result has one row per
// iteration and one column per site, then per group, in that order. The seed is a whole
// number that R has checked against the method's range.
// [[Rcpp::export]]
Rcpp::IntegerMatrix place_richness(Rcpp::IntegerMatrix counts, std::vector<std::string> species,
                                   std::vector<int> group_sizes, int iterations, double seed, bool classic, int threads,
                                   Rcpp::Nullable<Rcpp::Function> progress) {
  using namespace richnull;
  const DataSet data = r::community_data(counts.begin(), counts.nrow(), species, group_sizes);
  sampling::RunRequest request;
  request.method = classic ? sampling::Method::classic : sampling::Method::fast;
  if (classic) {
    r::check_classic_table(data);
    request.seed.classic = static_cast<std::int32_t>(seed);
    request.threads = 1;
  } else {
    const sampling::FastPlan plan = fast_plan(data, threads);
    request.seed.fast = static_cast<std::uint64_t>(seed);
    request.strategy = plan.strategy;
    request.threads = plan.threads;
  }
  request.range = {0, iterations};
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
  sampling::run_placements(data, request, sink);
  if (filled != iterations) throw std::runtime_error("the engine wrote fewer rows than asked for");
  monitor.finish();
  return table;
}
