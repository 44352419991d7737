// The exact null distribution of every column against the placements it can stand in
// for, side by side on a forest census shape (50 samples of about 430 individuals, five
// groups of ten, 225 species, about 21500 individuals):
//  - BM_ExactPass/1: the distributions of all 55 column sizes, in one pass;
//  - BM_FastPlacements: 10000 fast placements on one thread, restarted every chunk as
//    richnull-batch runs them;
//  - BM_ExactPass/4 and /16: the same pass with the individuals and the sizes multiplied
//    by 4 and by 16, for how its cost grows.
// Quote BM_ExactPass/1 over BM_FastPlacements from one run, e.g.
//   exact_bench --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "data/dataset.h"
#include "random/richness_row.h"
#include "sampling/chunk_runner.h"
#include "sampling/engine.h"
#include "sampling/fast_sampler.h"
#include "summary/exact_distribution.h"
#include "summary/normal_quantile.h"
#include "support/random_data.h"

namespace {

using richnull::DataSet;

constexpr std::int32_t species = 225;
constexpr std::int32_t samples = 50;
constexpr std::int32_t sample_size = 430;

// Abundances at the quantiles of a log-normal with sd 1.5 on the log scale, so the data
// set is the same on every machine; samples of 430 individuals give or take 20, the last
// taking the rest. Individuals and sizes are multiplied by scale.
DataSet forest(std::int32_t scale) {
  std::vector<double> weights;
  for (std::int32_t s = 0; s < species; ++s) {
    weights.push_back(std::exp(1.5 * richnull::summary::normal_quantile((s + 0.5) / species)));
  }
  const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
  std::vector<std::int64_t> abund;
  for (const double w : weights) {
    abund.push_back(scale * std::max(1, static_cast<std::int32_t>(std::lround(samples * sample_size * w / sum))));
  }
  const std::int64_t total = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
  std::vector<std::int64_t> sizes;
  for (std::int32_t j = 0; j + 1 < samples; ++j) sizes.push_back(scale * (sample_size + (j * 37) % 41 - 20));
  sizes.push_back(total - std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0}));
  return richnull::testing::make_dataset(sizes, abund, std::vector<std::int32_t>(5, 10));
}

// The sizes of the samples, then of the groups.
std::vector<std::int64_t> column_sizes(const DataSet& data) {
  std::vector<std::int64_t> sizes(data.tmpfill.begin(), data.tmpfill.end());
  std::size_t sample = 0;
  for (const std::int32_t members : data.sitegroup) {
    std::int64_t size = 0;
    for (std::int32_t m = 0; m < members; ++m) size += data.tmpfill[sample++];
    sizes.push_back(size);
  }
  return sizes;
}

void BM_ExactPass(benchmark::State& state) {
  const DataSet data = forest(static_cast<std::int32_t>(state.range(0)));
  const std::vector<std::int64_t> sizes = column_sizes(data);
  for (auto _ : state) {
    const auto distributions = richnull::summary::exact_distributions(data.abund, sizes, {}, 1);
    benchmark::DoNotOptimize(distributions.pmfs.data());
  }
  state.counters["individuals"] = static_cast<double>(data.totind);
  state.counters["sizes"] = static_cast<double>(sizes.size());
}

void BM_FastPlacements(benchmark::State& state) {
  using namespace richnull::sampling;
  const DataSet data = forest(1);
  FastSampler sampler(data, choose_strategy(data));
  richnull::RichnessRow row;
  constexpr std::int64_t iterations = 10000;
  for (auto _ : state) {
    std::int64_t richness = 0;
    for (std::int64_t chunk = 0; chunk * chunk_iterations < iterations; ++chunk) {
      sampler.restart();
      Engine engine = chunk_engine(2024, static_cast<std::uint64_t>(chunk));
      const std::int64_t end = std::min(iterations, (chunk + 1) * chunk_iterations);
      for (std::int64_t i = chunk * chunk_iterations; i < end; ++i) {
        sampler.place(engine, row);
        richness += row.grouprich[0];
      }
    }
    benchmark::DoNotOptimize(richness);
  }
  state.SetLabel(sampler.strategy() == Strategy::permutation ? "permutation" : "sequential");
}

BENCHMARK(BM_ExactPass)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastPlacements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactPass)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
