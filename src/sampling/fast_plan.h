#pragma once

#include <cstdint>
#include <string>

#include "data/dataset.h"
#include "sampling/fast_sampler.h"

namespace richnull::sampling {

// How a fast run fits a memory budget: the strategy and the number of threads whose
// working tables (a sampler, a row and the chunks in flight, per thread) it holds. The
// strategy depends on the data set and the budget alone, never on the threads, so that a
// seed gives the same results with the same budget on every machine; the threads change
// only the speed.
struct FastPlan {
  Strategy strategy = Strategy::sequential;
  int threads = 1;
  std::int64_t bytes_per_thread = 0;  // of the strategy used
  // The permutation's need per thread, when the cost model preferred it but the budget
  // could not hold one thread of it; 0 otherwise.
  std::int64_t refused_permutation_bytes = 0;
};

// The plan for up to `threads` threads within `budget` bytes. Throws RunError when even
// one thread of the sequential strategy needs more.
FastPlan plan_fast_run(const DataSet& data, std::int64_t budget, int threads);

// What the plan tells the user when the budget refused the permutation; empty otherwise.
std::string plan_note(const FastPlan& plan, std::int64_t budget);

// The widest text of one chunk of rows: every count at most the number of species, each
// followed by a separator, and a line break per row. The runs reserve it and the plan
// counts it.
std::int64_t chunk_text_bytes(const DataSet& data);

// One thread's working memory for the strategy: its sampler, its row, and the texts of
// the chunks in flight for it.
std::int64_t fast_thread_bytes(const DataSet& data, Strategy strategy);

// A number of bytes as the messages show it: "1610612736 bytes (1.5 GiB)".
std::string byte_count(std::int64_t bytes);

}  // namespace richnull::sampling
