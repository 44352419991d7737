#include "sampling/methods.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/run_error.h"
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

bool run_fast(const DataSet& data, Strategy strategy, std::uint64_t seed, std::int64_t iterations, int threads,
              const RowSink& sink) {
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

void check_classic(const DataSet& data) {
  const auto refuse = [](const std::string& what, std::int64_t most, std::int64_t has) {
    throw RunError(RunError::Problem::classic_limits,
                   "ERROR: the classic method places at most " + std::to_string(most) + " " + what +
                       ", as richnull does; the data set has " + std::to_string(has) +
                       ". The fast method takes it.\nProgram terminated.");
  };
  if (data.actsites > interactive_limits.samples) refuse("samples", interactive_limits.samples, data.actsites);
  if (data.actspp > interactive_limits.species) refuse("species", interactive_limits.species, data.actspp);
  if (data.totind > interactive_limits.individuals) {
    refuse("individuals", interactive_limits.individuals, data.totind);
  }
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
