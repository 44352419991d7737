#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "data/dataset.h"
#include "sampling/parts.h"

namespace richnull::sampling {

// fast: an exact sampler in chunks on many threads; classic: the interactive program's
// placement and generator, on one thread.
enum class Method { fast, classic };

// What the random numbers of a run start from; each method reads its own field.
struct Seed {
  std::uint64_t fast = 0;    // the fast method: 0 to 2^64 - 1
  std::int32_t classic = 0;  // the classic method: the generator's first state word
};

// One run, or one share of it: the rows of iterations range.first ... range.end - 1 are
// those of the whole run from iteration 0 at that seed, whatever the number of threads.
struct RunRequest {
  Method method = Method::fast;
  Seed seed;
  IterationRange range;
  int threads = 1;  // the fast method's workers; the classic method runs on one
};

// Where the rows of a run go.
struct RowSink {
  // Called once every working table is allocated and every thread has started, before
  // any row: a run that gets here fails no more for want of memory or threads. May be
  // empty.
  std::function<void()> ready;
  // Receives the row lines in iteration order, in blocks that end on chunk boundaries or
  // at the end of the range, with the number of the range's iterations finished so far;
  // false stops the run.
  std::function<bool(std::string_view rows, std::int64_t done)> take;
};

// Makes the rows the request asks for and hands them to the sink. Returns false when the
// sink stopped the run. Throws RunError when a thread cannot be started, and
// std::bad_alloc when the working tables do not fit; both before sink.ready.
bool run_placements(const DataSet& data, const RunRequest& request, const RowSink& sink);

// The memory one worker of the fast method takes for the data set: its sampler's tables
// and the chunks of rows it may have in flight.
std::size_t fast_worker_bytes(const DataSet& data);

}  // namespace richnull::sampling
