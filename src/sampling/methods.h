#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "data/dataset.h"
#include "sampling/fast_sampler.h"

namespace richnull::sampling {

// Receives the row lines of a run in iteration order, in blocks, with the number of
// iterations finished so far; false stops the run.
using RowSink = std::function<bool(std::string_view rows, std::int64_t done)>;

// The fast method: iterations in chunks of chunk_iterations on `threads` threads, each
// chunk with its own generator derived from seed and the chunk's index, by the given
// strategy (plan_fast_run() chooses it). The rows are the same for any number of
// threads. Returns false when sink stopped the run.
bool run_fast(const DataSet& data, Strategy strategy, std::uint64_t seed, std::int64_t iterations, int threads,
              const RowSink& sink);

// Throws RunError naming the limit when the data set is beyond what the classic method
// places: the interactive program's limits.
void check_classic(const DataSet& data);

// The classic method: the interactive program's placement and generator, on one
// thread, with the generator's state word starting at seed.
bool run_classic(const DataSet& data, std::int32_t seed, std::int64_t iterations, const RowSink& sink);

}  // namespace richnull::sampling
