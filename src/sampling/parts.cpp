#include "sampling/parts.h"

#include <algorithm>

#include "sampling/chunk_runner.h"

namespace richnull::sampling {

std::int64_t chunk_count(std::int64_t iterations) {
  // Without the rounding sum, which overflows for counts near 2^63.
  return iterations / chunk_iterations + (iterations % chunk_iterations != 0 ? 1 : 0);
}

IterationRange part_range(std::int64_t iterations, std::int64_t part, std::int64_t parts) {
  const std::int64_t chunks = chunk_count(iterations);
  const std::int64_t per_part = chunks / parts;
  const std::int64_t extra = chunks % parts;
  // The first chunk of share k (0-based): k whole shares and one extra chunk for each
  // share before k that takes one. Never more than chunks, so no product overflows.
  const auto first_chunk = [&](std::int64_t k) { return per_part * k + std::min(k, extra); };
  const auto start = [&](std::int64_t chunk) {
    return chunk >= chunks ? iterations : std::min(iterations, chunk * chunk_iterations);
  };
  return {start(first_chunk(part - 1)), start(first_chunk(part))};
}

}  // namespace richnull::sampling
