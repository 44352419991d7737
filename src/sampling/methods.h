#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "data/dataset.h"

namespace richnull::sampling {

// Receives the row lines of a run in iteration order, in blocks, with the number of
// iterations finished so far; false stops the run.
using RowSink = std::function<bool(std::string_view rows, std::int64_t done)>;

// The fast method: iterations in chunks of chunk_iterations on `threads` threads, each
// chunk with its own generator derived from seed and the chunk's index, by the strategy
// that suits the data set. The rows are the same for any number of threads. Returns
// false when sink stopped the run.
bool run_fast(const DataSet& data, std::uint64_t seed, std::int64_t iterations, int threads, const RowSink& sink);

// The memory one worker of the fast method takes for the data set: its sampler's tables
// and the chunks of rows it may have in flight.
std::size_t fast_worker_bytes(const DataSet& data);

// The classic method: the interactive program's placement and generator, on one
// thread, with the generator's state word starting at seed.
bool run_classic(const DataSet& data, std::int32_t seed, std::int64_t iterations, const RowSink& sink);

}  // namespace richnull::sampling
