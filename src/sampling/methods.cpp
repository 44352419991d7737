#include "sampling/methods.h"

#include <algorithm>
#include <string>
#include <vector>

#include "random/placement.h"
#include "random/ran2.h"
#include "results/results.h"
#include "sampling/chunk_runner.h"
#include "sampling/fast_sampler.h"

namespace richnull::sampling {

namespace {

// The widest a row line can be: every count at most the number of species, each followed
// by a blank, then the line break.
std::size_t row_bytes(const DataSet& data) {
  const std::size_t digits = std::to_string(std::max(data.actspp, 0)).size();
  return static_cast<std::size_t>(data.actsites + data.groups) * (digits + 1) + 1;
}

// One past the last iteration of chunk `chunk` in a range that ends at end; the product
// is formed only where it stays below end.
std::int64_t chunk_end(std::int64_t chunk, std::int64_t end) {
  return chunk >= end / chunk_iterations ? end : (chunk + 1) * chunk_iterations;
}

// Chunks in order on the workers, each from its own generator; a range that starts
// inside a chunk makes that chunk's earlier iterations and drops their rows.
bool run_fast(const DataSet& data, const RunRequest& request, const RowSink& sink) {
  const IterationRange range = request.range;
  const Strategy strategy = choose_strategy(data);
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
      if (i >= range.first) format_row(out, row);
    }
  };
  const ChunkTaker take = [&](std::int64_t index, const std::string& text) {
    return sink.take(text, chunk_end(first_chunk + index, range.end) - range.first);
  };
  const auto text_bytes = static_cast<std::size_t>(chunk_iterations) * row_bytes(data);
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
  block.reserve(static_cast<std::size_t>(chunk_iterations) * row_bytes(data));
  if (sink.ready) sink.ready();
  for (std::int64_t i = 0; i < range.first; ++i) placement.place(ran2, &word, row);
  for (std::int64_t i = range.first; i < range.end; ++i) {
    placement.place(ran2, &word, row);
    format_row(block, row);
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

bool run_placements(const DataSet& data, const RunRequest& request, const RowSink& sink) {
  if (request.range.empty()) {
    if (sink.ready) sink.ready();
    return true;
  }
  return request.method == Method::classic ? run_classic(data, request, sink) : run_fast(data, request, sink);
}

}  // namespace richnull::sampling
