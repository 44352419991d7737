// The placements behind null_richness(): the engine's own entry points, as richnull-batch
// calls them, with the rows read back into an R matrix.
#include <Rcpp.h>

#include <charconv>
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

using namespace richnull;

// The fast method's strategy and threads, planned as richnull-batch plans them by
// default.
sampling::FastPlan fast_plan(const DataSet& data, std::int64_t budget, int threads) {
  const std::int64_t one_thread = sampling::fast_thread_bytes(data, sampling::Strategy::sequential);
  if (one_thread > budget) {
    throw RunError(RunError::Problem::memory_budget, "the fast method needs " + sampling::byte_count(one_thread) +
                                                         " for the working tables of one thread, more than a "
                                                         "quarter of the memory, " +
                                                         sampling::byte_count(budget));
  }
  return sampling::plan_fast_run(data, budget, threads);
}

// R's integer matrix of the rows is made only when it fits the same quarter of the
// memory: a mistyped iteration count would otherwise claim gigabytes, or swap.
void check_result_size(std::int64_t iterations, std::int64_t columns, std::int64_t budget) {
  const double bytes = static_cast<double>(iterations) * static_cast<double>(columns) * sizeof(int);
  if (bytes <= static_cast<double>(budget)) return;
  throw RunError(RunError::Problem::memory_budget,
                 "the result of " + std::to_string(iterations) + " iterations x " + std::to_string(columns) +
                     " columns takes " + sampling::byte_count(static_cast<std::int64_t>(bytes)) +
                     ", more than a quarter of the memory, " + sampling::byte_count(budget) +
                     ": ask for fewer iterations, or run richnull-batch, which writes them to a file");
}

template <typename Number>
Number seed_number(const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) throw std::invalid_argument("seed \"" + text + "\"");
  return value;
}

}  // namespace

// site_sizes: the individuals of each site, the sites ordered group by group; abund: of
// each species. The result has one row per iteration and one column per site, then per
// group, in that order. The seed is the decimal text that R has checked against the
// method's range.
// [[Rcpp::export]]
Rcpp::IntegerMatrix place_richness(std::vector<double> site_sizes, std::vector<double> abund,
                                   std::vector<std::string> species, std::vector<int> group_sizes, int iterations,
                                   std::string seed, bool classic, int threads,
                                   Rcpp::Nullable<Rcpp::Function> progress) {
  const DataSet data = r::community_data(site_sizes, abund, species, group_sizes);
  const std::int64_t budget = r::memory_budget();
  sampling::RunRequest request;
  request.method = classic ? sampling::Method::classic : sampling::Method::fast;
  if (classic) {
    r::check_classic_table(data);
    request.seed.classic = seed_number<std::int32_t>(seed);
    request.threads = 1;
  } else {
    const sampling::FastPlan plan = fast_plan(data, budget, threads);
    request.seed.fast = seed_number<std::uint64_t>(seed);
    request.strategy = plan.strategy;
    request.threads = plan.threads;
  }
  request.range = {0, iterations};
  const std::int64_t columns = std::int64_t{data.actsites} + data.groups;
  check_result_size(iterations, columns, budget);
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
