#include "sampling/methods.h"

#include <algorithm>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/run_error.h"
#include "random/placement.h"
#include "random/ran2.h"
#include "results/results.h"
#include "sampling/chunk_runner.h"
#include "sampling/fast_plan.h"
#include "sampling/fast_sampler.h"

namespace richnull::sampling {

namespace {

// One past the last iteration of chunk `chunk` in a range that ends at end; the product
// is formed only where it stays below end.
std::int64_t chunk_end(std::int64_t chunk, std::int64_t end) {
  return chunk >= end / chunk_iterations ? end : (chunk + 1) * chunk_iterations;
}

// Chunks in order on the workers, each from its own generator; a range that starts
// inside a chunk makes that chunk's earlier iterations and drops their rows.
bool run_fast(const DataSet& data, const RunRequest& request, const RowSink& sink) {
  const IterationRange range = request.range;
  const Strategy strategy = request.strategy ? *request.strategy : choose_strategy(data);
  const std::int64_t first_chunk = range.first / chunk_iterations;
  const std::int64_t chunks = chunk_count(range.end) - first_chunk;
  const int workers = static_cast<int>(std::clamp<std::int64_t>(chunks, 1, request.threads));

  // Every worker's tables, made before any thread starts.
  std::vector<FastSampler> samplers;
  samplers.reserve(static_cast<std::size_t>(workers));
  for (int w = 0; w < workers; ++w) samplers.emplace_back(data, strategy);
  std::vector<RichnessRow> rows(static_cast<std::size_t>(workers));

  const ChunkMaker make = [&](int worker, std::int64_t index, std::string& out) {
    FastSampler& sampler = samplers[static_cast<std::size_t>(worker)];
    RichnessRow& row = rows[static_cast<std::size_t>(worker)];
    const std::int64_t chunk = first_chunk + index;
    sampler.restart();
    Engine engine = chunk_engine(request.seed.fast, static_cast<std::uint64_t>(chunk));
    const std::int64_t end = chunk_end(chunk, range.end);
    for (std::int64_t i = chunk * chunk_iterations; i < end; ++i) {
      sampler.place(engine, row);
      if (i >= range.first) format_row(out, row, request.format);
    }
  };
  const ChunkTaker take = [&](std::int64_t index, const std::string& text) {
    return sink.take(text, chunk_end(first_chunk + index, range.end) - range.first);
  };
  const auto text_bytes = static_cast<std::size_t>(chunk_text_bytes(data));
  return run_chunks(chunks, workers, text_bytes, make, sink.ready, take);
}

// One generator stream from iteration 0: a range that starts later replays the
// iterations before it without writing them.
bool run_classic(const DataSet& data, const RunRequest& request, const RowSink& sink) {
  const IterationRange range = request.range;
  Ran2 ran2;
  std::int32_t word = request.seed.classic;
  Placement placement(data);
  RichnessRow row;
  std::string block;
  block.reserve(static_cast<std::size_t>(chunk_text_bytes(data)));
  if (sink.ready) sink.ready();
  for (std::int64_t i = 0; i < range.first; ++i) placement.place(ran2, &word, row);
  for (std::int64_t i = range.first; i < range.end; ++i) {
    placement.place(ran2, &word, row);
    format_row(block, row, request.format);
    // Blocks end where the fast method's chunks do, so that progress, writing and
    // continuing a file go alike.
    if ((i + 1) % chunk_iterations == 0 || i + 1 == range.end) {
      if (!sink.take(block, i + 1 - range.first)) return false;
      block.clear();
    }
  }
  return true;
}

}  // namespace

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

bool run_placements(const DataSet& data, const RunRequest& request, const RowSink& sink) {
  if (request.range.empty()) {
    if (sink.ready) sink.ready();
    return true;
  }
  return request.method == Method::classic ? run_classic(data, request, sink) : run_fast(data, request, sink);
}

}  // namespace richnull::sampling
