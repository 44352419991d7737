// The placements behind null_richness(): the bindings' entry point, which writes the
// rows straight into R's integer matrix.
#include <Rcpp.h>

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "binding/binding.h"
#include "classic_limits.h"
#include "data/run_error.h"
#include "memory_budget.h"
#include "run_monitor.h"
#include "sampling/fast_plan.h"

namespace {

using namespace richnull;

// Names for the entry point, which wants them distinct and not empty: R's names may be
// neither, and R keeps them itself.
std::vector<std::string> numbered(std::int64_t count) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 1; i <= count; ++i) names.push_back(std::to_string(i));
  return names;
}

// The fast method's working tables must fit a quarter of the memory, the budget within
// which richnull-batch plans its strategy and threads by default.
void check_fast_memory(const DataSet& data, std::int64_t budget) {
  const std::int64_t one_thread = sampling::fast_thread_bytes(data, sampling::Strategy::sequential);
  if (one_thread <= budget) return;
  throw RunError(RunError::Problem::memory_budget, "the fast method needs " + sampling::byte_count(one_thread) +
                                                       " for the working tables of one thread, more than a quarter "
                                                       "of the memory, " +
                                                       sampling::byte_count(budget));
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

// The table by its cells: counts[k] individuals of species cell_species[k] in site
// cell_sites[k] (indexes from 0, checked by R); group_of: the group of each site, an
// index from 0 in the order the engine takes the groups, or -1 for none. The result has
// one row per iteration and one column per site, in table order, then per group. The seed
// is the decimal text that R has checked against the method's range.
// [[Rcpp::export]]
Rcpp::IntegerMatrix place_richness(int sites, int species, std::vector<int> cell_sites, std::vector<int> cell_species,
                                   std::vector<double> counts, std::vector<int> group_of, int groups, int iterations,
                                   std::string seed, bool classic, int threads,
                                   Rcpp::Nullable<Rcpp::Function> progress) {
  const binding::TableCells cells{numbered(sites), numbered(species), std::span<const std::int32_t>(cell_sites),
                                  std::span<const std::int32_t>(cell_species), std::span<const double>(counts)};
  const binding::Community community(cells, binding::SampleGrouping{numbered(groups), group_of});
  const std::int64_t budget = r::memory_budget();
  sampling::Seed start;
  if (classic) {
    r::check_classic_table(community.data());
    start.classic = seed_number<std::int32_t>(seed);
  } else {
    check_fast_memory(community.data(), budget);
    start.fast = seed_number<std::uint64_t>(seed);
  }
  check_result_size(iterations, community.columns(), budget);
  Rcpp::IntegerMatrix table(iterations, static_cast<int>(community.columns()));
  r::RunMonitor monitor(iterations, progress);
  binding::RunControl control{threads, budget, [&monitor](std::int64_t done) {
                                monitor.update(done);
                                return true;
                              }};
  binding::place(community, classic ? sampling::Method::classic : sampling::Method::fast, start, iterations,
                 table.begin(), binding::BufferOrder::column_major, control);
  monitor.finish();
  return table;
}
