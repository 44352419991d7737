#include "sampling/methods.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "random/placement.h"
#include "random/ran2.h"
#include "results/results.h"
#include "sampling/chunk_runner.h"
#include "sampling/fast_sampler.h"

namespace richnull::sampling {

namespace {

// One past the last iteration of the chunk; written so that no count near 2^63 overflows.
std::int64_t chunk_end(std::int64_t chunk, std::int64_t iterations) {
  const std::int64_t first = chunk * chunk_iterations;
  return first + std::min(chunk_iterations, iterations - first);
}

}  // namespace

bool run_fast(const DataSet& data, std::uint64_t seed, std::int64_t iterations, int threads, const RowSink& sink) {
  const Strategy strategy = choose_strategy(data);
  const std::int64_t chunks = iterations / chunk_iterations + (iterations % chunk_iterations != 0 ? 1 : 0);
  const int workers = static_cast<int>(std::clamp<std::int64_t>(chunks, 1, threads));

  // One sampler and one row per worker, made by the worker itself on first use.
  struct WorkerState {
    std::unique_ptr<FastSampler> sampler;
    RichnessRow row;
  };
  std::vector<WorkerState> states(static_cast<std::size_t>(workers));

  const ChunkMaker make = [&](int worker, std::int64_t chunk, std::string& out) {
    WorkerState& state = states[static_cast<std::size_t>(worker)];
    if (!state.sampler) state.sampler = std::make_unique<FastSampler>(data, strategy);
    state.sampler->restart();
    Engine engine = chunk_engine(seed, static_cast<std::uint64_t>(chunk));
    const std::int64_t end = chunk_end(chunk, iterations);
    for (std::int64_t i = chunk * chunk_iterations; i < end; ++i) {
      state.sampler->place(engine, state.row);
      format_row(out, state.row);
    }
  };
  const ChunkTaker take = [&](std::int64_t chunk, const std::string& text) {
    return sink(text, chunk_end(chunk, iterations));
  };
  return run_chunks(chunks, workers, make, take);
}

std::size_t fast_worker_bytes(const DataSet& data) {
  const auto count = [](std::int64_t n) { return static_cast<std::size_t>(std::max<std::int64_t>(n, 0)); };
  const std::size_t columns = count(data.actsites) + count(data.groups);
  // The larger strategy's tables: a 16-bit species index per individual and two stamps
  // per species, or the room of each sample; the group of each sample and the row.
  const std::size_t tables = std::max(2 * count(data.totind) + 8 * count(data.actspp), 8 * count(data.actsites)) +
                             4 * count(data.actsites) + 4 * columns;
  // Each worker keeps up to four chunks of rows of at most 11 characters a count.
  const std::size_t chunks = 4 * static_cast<std::size_t>(chunk_iterations) * (11 * columns + 1);
  return tables + chunks;
}

bool run_classic(const DataSet& data, std::int32_t seed, std::int64_t iterations, const RowSink& sink) {
  Ran2 ran2;
  std::int32_t word = seed;
  Placement placement(data);
  RichnessRow row;
  std::string block;
  for (std::int64_t i = 0; i < iterations; ++i) {
    placement.place(ran2, &word, row);
    format_row(block, row);
    // Blocks of the fast method's size, so that progress and writing go alike.
    if ((i + 1) % chunk_iterations == 0 || i + 1 == iterations) {
      if (!sink(block, i + 1)) return false;
      block.clear();
    }
  }
  return true;
}

}  // namespace richnull::sampling
