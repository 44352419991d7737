/*
 * Sizes a fast run's memory: the text of a chunk of rows, one thread's working bytes, and from
 * these the strategy and thread count that fit a budget. plan_fast_run falls back from the
 * permutation to the sequential strategy when one permutation thread exceeds the budget, and
 * throws when the sequential strategy does too. byte_count formats the sizes that the error and
 * plan_note report.
 */
#include "sampling/fast_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "data/run_error.h"
#include "sampling/chunk_runner.h"

namespace richnull::sampling {

namespace {

// A row's counts are at most the number of species: its digits and a blank per column.
std::int64_t field_width(const DataSet& data) {
  std::int64_t width = 2;
  // Adds one character per decimal digit past the first. For actspp = 250, the width goes to 3 at
  // 250 and 4 at 25: three digits and a blank.
  for (std::int64_t most = data.actspp; most >= 10; most /= 10) ++width;
  return width;
}

}  // namespace

std::int64_t chunk_text_bytes(const DataSet& data) {
  const std::int64_t columns = std::int64_t{data.actsites} + data.groups;
  // Each of chunk_iterations rows holds columns fields plus one line break.
  return chunk_iterations * (columns * field_width(data) + 1);
}

// The texts of the chunks keep their size from chunk to chunk.
std::int64_t fast_thread_bytes(const DataSet& data, Strategy strategy) {
  const std::int64_t columns = std::int64_t{data.actsites} + data.groups;
  // Counts four bytes per column for the row, besides the sampler and the chunk texts.
  return sampler_bytes(data, strategy) + 4 * columns + chunks_in_flight_per_thread * chunk_text_bytes(data);
}

std::string byte_count(std::int64_t bytes) {
  constexpr std::array<const char*, 5> units = {"KiB", "MiB", "GiB", "TiB", "PiB"};
  std::string text = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  if (bytes < 1024) return text;
  auto scaled = static_cast<double>(bytes) / 1024.0;
  std::size_t unit = 0;
  // Divides until the value is below 1024 or the unit is PiB; for example, 1536 gives "1536 bytes
  // (1.5 KiB)".
  for (; scaled >= 1024.0 && unit + 1 < units.size(); ++unit) scaled /= 1024.0;
  std::array<char, 32> shown{};
  std::snprintf(shown.data(), shown.size(), " (%.1f %s)", scaled, units[unit]);
  return text + shown.data();
}

FastPlan plan_fast_run(const DataSet& data, std::int64_t budget, int threads) {
  FastPlan plan;
  plan.strategy = choose_strategy(data);
  if (plan.strategy == Strategy::permutation) {
    const std::int64_t permutation = fast_thread_bytes(data, Strategy::permutation);
    // Only the permutation is refused here, and its bytes are kept for plan_note.
    if (permutation > budget) {
      plan.strategy = Strategy::sequential;
      plan.refused_permutation_bytes = permutation;
    }
  }
  plan.bytes_per_thread = fast_thread_bytes(data, plan.strategy);
  if (plan.bytes_per_thread > budget) {
    throw RunError(RunError::Problem::memory_budget,
                   "ERROR: the fast method needs " + byte_count(plan.bytes_per_thread) +
                       " for the working tables of one thread, more than the memory budget of " + byte_count(budget) +
                       " (--memory).\nProgram terminated.");
  }
  // Takes as many threads as the budget holds, at least 1 and at most the threads asked for (1
  // when fewer than 1 are asked). For example, a budget of 1000 at 300 per thread with 8 asked
  // gives 3.
  plan.threads = static_cast<int>(std::clamp<std::int64_t>(budget / plan.bytes_per_thread, 1, std::max(threads, 1)));
  return plan;
}

std::string plan_note(const FastPlan& plan, std::int64_t budget) {
  if (plan.refused_permutation_bytes == 0) return "";
  return "note: the permutation strategy would need " + byte_count(plan.refused_permutation_bytes) +
         " per thread, more than the memory budget of " + byte_count(budget) + ": the sequential strategy is used";
}

}  // namespace richnull::sampling
