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

bool runfast(const DataSet& data, std::uint64_t seed, std::int64_t iterations, int threads, const RowSink& sink) {
  const Strategy strategy = choosestrategy(data);
  const std::int64_t chunks = (iterations + chunkiterations - 1) / chunkiterations;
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
    Engine engine = chunkengine(seed, static_cast<std::uint64_t>(chunk));
    const std::int64_t end = std::min(iterations, (chunk + 1) * chunkiterations);
    for (std::int64_t i = chunk * chunkiterations; i < end; ++i) {
      state.sampler->place(engine, state.row);
      formatrow(out, state.row);
    }
  };
  const ChunkTaker take = [&](std::int64_t chunk, const std::string& text) {
    return sink(text, std::min(iterations, (chunk + 1) * chunkiterations));
  };
  return runchunks(chunks, workers, make, take);
}

bool runclassic(const DataSet& data, std::int32_t seed, std::int64_t iterations, const RowSink& sink) {
  Ran2 ran2;
  std::int32_t word = seed;
  Placement placement(data);
  RichnessRow row;
  std::string block;
  for (std::int64_t i = 0; i < iterations; ++i) {
    placement.place(ran2, &word, row);
    formatrow(block, row);
    // Blocks of the fast method's size, so that progress and writing go alike.
    if ((i + 1) % chunkiterations == 0 || i + 1 == iterations) {
      if (!sink(block, i + 1)) return false;
      block.clear();
    }
  }
  return true;
}

}  // namespace richnull::sampling
