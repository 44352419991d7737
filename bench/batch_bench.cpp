// richnull-batch's fast method against the simplest correct sampler, side by side:
//  - 10000 iterations on a forest census shape (50 samples, 225 species, about 21000
//    individuals), fast with its results file on 1 and 2 threads, against a Fisher–Yates
//    shuffle of all individuals with std::mt19937_64 and then counting, on one thread;
//  - one iteration on 20 samples × 100 species × 1000000 individuals, each strategy.
// Compare the figures of one run; on a busy machine compare the _min figures of
//   batch_bench --benchmark_enable_random_interleaving=true
// which interleave the repetitions of the three 10000-iteration runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <pcg_random.hpp>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/dataset.h"
#include "results/results.h"
#include "results/results_output.h"
#include "sampling/digit_runs.h"
#include "sampling/engine.h"
#include "sampling/fast_sampler.h"
#include "sampling/methods.h"
#include "support/random_data.h"

namespace {

using richnull::DataSet;
using namespace richnull::sampling;
using richnull::ResultsOutput;

// Lognormal abundances, as in a tropical census: a few common species, many rare ones;
// plot sizes that vary by a third around their mean; five groups of ten plots.
const DataSet& forest() {
  static const DataSet data = [] {
    std::mt19937_64 engine(2024);
    std::lognormal_distribution<double> spread(0.0, 1.6);
    std::vector<double> weights(225);
    for (double& w : weights) w = spread(engine);
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<std::int64_t> abund;
    for (const double w : weights)
      abund.push_back(std::max(std::int64_t{1}, std::int64_t{std::lround(21457 * w / sum)}));
    const std::int64_t total = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
    std::uniform_int_distribution<std::int64_t> size(286, 572);
    std::vector<std::int64_t> sizes(50);
    for (auto& s : sizes) s = size(engine);
    // Scale to the species total, the last plot taking the rounding.
    const double plotsum = std::accumulate(sizes.begin(), sizes.end(), 0.0);
    std::int64_t placed = 0;
    for (std::size_t j = 0; j + 1 < sizes.size(); ++j)
      placed += sizes[j] = static_cast<std::int64_t>(static_cast<double>(sizes[j] * total) / plotsum);
    sizes.back() = total - placed;
    return richnull::testing::make_dataset(sizes, abund, std::vector<std::int32_t>(5, 10));
  }();
  return data;
}

const DataSet& million() {
  static const DataSet data =
      richnull::testing::make_dataset(std::vector<std::int64_t>(20, 50000), std::vector<std::int64_t>(100, 10000));
  return data;
}

constexpr std::int64_t runiterations = 10000;

// The fastest of several repetitions: what the code costs when nothing else runs.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The whole fast method with its results file, as richnull-batch runs it.
void BM_FastWithResultsFile(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::string name = "/tmp/richnull-batch-bench-" + std::to_string(getpid()) + ".txt";
  for (auto _ : state) {
    ResultsOutput output(name);
    std::string header;
    richnull::format_header(header, forest().actsites, forest().groups);
    RowSink sink;
    sink.ready = [&] {
      if (output.open() != ResultsOutput::Opened::ok || !output.keep(0) || !output.write(header)) {
        state.SkipWithError("could not open the results file");
      }
    };
    sink.take = [&](std::string_view rows, std::int64_t) { return output.write(rows); };
    Seed seed;
    seed.fast = 12345;
    if (!run_placements(
            forest(), {.method = Method::fast, .seed = seed, .range = {0, runiterations}, .threads = threads}, sink)) {
      state.SkipWithError("could not write the results file");
    }
  }
  unlink(name.c_str());
  state.SetItemsProcessed(state.iterations() * runiterations);
  state.SetLabel(choose_strategy(forest()) == Strategy::sequential ? "sequential" : "permutation");
}
BENCHMARK(BM_FastWithResultsFile)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", fastest);

// The simplest correct method: shuffle every individual, cut the order into the samples,
// count the species of each sample and group.
void BM_SimplestShuffleAndCount(benchmark::State& state) {
  const DataSet& d = forest();
  std::vector<std::int32_t> pool;
  for (std::int32_t s = 0; s < d.actspp; ++s)
    pool.insert(pool.end(), static_cast<std::size_t>(d.abund[static_cast<std::size_t>(s)]), s);
  std::mt19937_64 engine(12345);
  richnull::RichnessRow row;
  std::vector<char> insample(static_cast<std::size_t>(d.actspp)), ingroup(static_cast<std::size_t>(d.actspp));
  for (auto _ : state) {
    for (std::int64_t it = 0; it < runiterations; ++it) {
      for (std::size_t i = pool.size() - 1; i > 0; --i) {
        std::uniform_int_distribution<std::size_t> pick(0, i);
        std::swap(pool[i], pool[pick(engine)]);
      }
      row.siterich.assign(static_cast<std::size_t>(d.actsites), 0);
      row.grouprich.assign(static_cast<std::size_t>(d.groups), 0);
      std::size_t slot = 0, site = 0;
      for (std::size_t g = 0; g < static_cast<std::size_t>(d.groups); ++g) {
        std::fill(ingroup.begin(), ingroup.end(), 0);
        for (std::int32_t k = 0; k < d.sitegroup[g]; ++k, ++site) {
          std::fill(insample.begin(), insample.end(), 0);
          for (std::int32_t n = 0; n < d.tmpfill[site]; ++n, ++slot) {
            const auto sp = static_cast<std::size_t>(pool[slot]);
            if (!insample[sp]) insample[sp] = 1, ++row.siterich[site];
            if (!ingroup[sp]) ingroup[sp] = 1, ++row.grouprich[g];
          }
        }
      }
      benchmark::DoNotOptimize(row.siterich.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * runiterations);
}
BENCHMARK(BM_SimplestShuffleAndCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest);

// The floor of one table of the forest shape for a sampler written from scratch on one
// pcg64 stream: the shuffle of the individuals with two bounded draws from each output,
// cut into the samples and counted with a byte per species; and its bounded draws alone.
// The fast sampler is measured against both (bench/figures.sh): one stream's serial
// multiply chain limits the first, so a faster sampler must break it.
std::vector<std::uint8_t> floor_pool() {
  const DataSet& d = forest();
  std::vector<std::uint8_t> pool;
  for (std::int32_t s = 0; s < d.actspp; ++s)
    pool.insert(pool.end(), static_cast<std::size_t>(d.abund[static_cast<std::size_t>(s)]),
                static_cast<std::uint8_t>(s));
  return pool;
}

// Draws below n and n - 1 from the halves of one output, as a plain sampler makes them;
// the engine is the caller's local, so that its state stays in registers.
std::pair<std::uint64_t, std::uint64_t> two_below(pcg64& engine, std::uint64_t n) {
  const std::uint64_t output = engine();
  const auto from = [&engine](std::uint32_t first) {
    return [&engine, word = first, used = false]() mutable {
      if (used) word = static_cast<std::uint32_t>(engine() >> 32);
      used = true;
      return word;
    };
  };
  const std::uint32_t a = map_below(n, from(static_cast<std::uint32_t>(output >> 32)));
  const std::uint32_t b = map_below(n - 1, from(static_cast<std::uint32_t>(output)));
  return {a, b};
}

void BM_FloorSampler(benchmark::State& state) {
  const DataSet& d = forest();
  std::vector<std::uint8_t> pool = floor_pool();
  pcg64 engine(12345, 67890);
  richnull::RichnessRow row;
  std::vector<std::uint8_t> insample(static_cast<std::size_t>(d.actspp)), ingroup(insample.size());
  const std::size_t total = pool.size();
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < total; i += 2) {
      const auto [a, b] = two_below(engine, total - i);
      std::swap(pool[i], pool[i + a]);
      if (i + 2 < total) std::swap(pool[i + 1], pool[i + 1 + b]);
    }
    row.siterich.assign(static_cast<std::size_t>(d.actsites), 0);
    row.grouprich.assign(static_cast<std::size_t>(d.groups), 0);
    std::size_t slot = 0, site = 0;
    for (std::size_t g = 0; g < static_cast<std::size_t>(d.groups); ++g) {
      for (std::int32_t k = 0; k < d.sitegroup[g]; ++k, ++site) {
        for (std::int64_t n = 0; n < d.tmpfill[site]; ++n, ++slot) insample[pool[slot]] = 1;
        for (std::size_t s = 0; s < insample.size(); ++s) {
          row.siterich[site] += insample[s];
          ingroup[s] |= insample[s];
          insample[s] = 0;
        }
      }
      for (std::size_t s = 0; s < ingroup.size(); ++s) {
        row.grouprich[g] += ingroup[s];
        ingroup[s] = 0;
      }
    }
    benchmark::DoNotOptimize(row.siterich.data());
  }
}
BENCHMARK(BM_FloorSampler)->Unit(benchmark::kMicrosecond);

void BM_FloorDraws(benchmark::State& state) {
  pcg64 engine(12345, 67890);
  const std::size_t total = floor_pool().size();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 1 < total; i += 2) {
      const auto [a, b] = two_below(engine, total - i);
      sum += a + b;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FloorDraws)->Unit(benchmark::kMicrosecond);

// The digits of one forest table's draws (21457 individuals, runs of 64 groups of four)
// by each way of making them that this machine runs, and by the scalar 128-bit products
// of four_below, which the vector forms replace in the shuffle.
void BM_ForestDigits(benchmark::State& state) {
  const auto units = richnull::sampling::batched::digit_units_here();
  const auto which = static_cast<std::size_t>(state.range(0));
  const std::uint64_t total = 21457;
  const std::uint64_t bound = total * (total - 1) * (total - 2) * (total - 3);
  Engine engine = chunk_engine(1, 0);
  std::vector<std::uint64_t> words(total / 4);
  for (std::uint64_t& w : words) w = engine();
  std::vector<std::uint16_t> digits(4 * 64);
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::size_t g = 0; g + 64 <= words.size(); g += 64) {
      const std::uint64_t n = total - 4 * g;
      if (which < units.size()) {
        sum +=
            richnull::sampling::batched::four_range_digits(units[which], words.data() + g, 64, n, bound, digits.data());
        sum += digits[static_cast<std::size_t>(g) % digits.size()];
      } else {
        for (std::size_t k = 0; k < 64; ++k) {
          const std::uint64_t* word = words.data() + g + k;
          auto next_word = [&word] { return *word++; };
          const auto d = richnull::sampling::batched::four_below(next_word, n - 4 * k, bound);
          sum += d[0] + d[1] + d[2] + d[3];
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  static const char* const names[] = {"avx512", "avx2", "sse2", "plain"};
  state.SetLabel(which < units.size() ? names[static_cast<int>(units[which])] : "scalar four_below");
}
BENCHMARK(BM_ForestDigits)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// One placement of a million individuals by each strategy; the chosen one is named.
void BM_MillionIndividuals(benchmark::State& state) {
  const auto strategy = static_cast<Strategy>(state.range(0));
  FastSampler sampler(million(), strategy);
  Engine engine = chunk_engine(1, 0);
  richnull::RichnessRow row;
  for (auto _ : state) {
    sampler.place(engine, row);
    benchmark::DoNotOptimize(row.siterich.data());
  }
  state.SetItemsProcessed(state.iterations());
  std::string label = strategy == Strategy::sequential ? "sequential" : "permutation";
  if (choose_strategy(million()) == strategy) label += " (chosen)";
  state.SetLabel(label);
}
BENCHMARK(BM_MillionIndividuals)
    ->Arg(static_cast<int>(Strategy::permutation))
    ->Arg(static_cast<int>(Strategy::sequential))
    ->Unit(benchmark::kMicrosecond);

// Both strategies on the forest shape, to check the choice.
void BM_ForestStrategy(benchmark::State& state) {
  const auto strategy = static_cast<Strategy>(state.range(0));
  FastSampler sampler(forest(), strategy);
  Engine engine = chunk_engine(1, 0);
  richnull::RichnessRow row;
  for (auto _ : state) {
    sampler.place(engine, row);
    benchmark::DoNotOptimize(row.siterich.data());
  }
  std::string label = strategy == Strategy::sequential ? "sequential" : "permutation";
  if (choose_strategy(forest()) == strategy) label += " (chosen)";
  state.SetLabel(label + ", " + std::to_string(forest().totind) + " individuals");
}
BENCHMARK(BM_ForestStrategy)
    ->Arg(static_cast<int>(Strategy::permutation))
    ->Arg(static_cast<int>(Strategy::sequential))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
