#pragma once

#include <cstdint>

namespace richnull::sampling {

// Iterations first ... end - 1 of a run whose iterations are numbered from 0.
struct IterationRange {
  std::int64_t first = 0;
  std::int64_t end = 0;

  std::int64_t size() const { return end - first; }
  bool empty() const { return end <= first; }
};

// The chunks that iterations 0 ... iterations - 1 fall into.
std::int64_t chunk_count(std::int64_t iterations);

// Share `part` (1 ... parts) of a run of `iterations`: whole chunks, as evenly as they
// split, the first shares taking one chunk more when they do not divide evenly. The
// shares in order are the whole run; more parts than chunks leave the last ones empty.
IterationRange part_range(std::int64_t iterations, std::int64_t part, std::int64_t parts);

}  // namespace richnull::sampling
