// One placement iteration against drawing the same number of deviates alone: the tests
// and updates around the draws should hide behind the generator's stream. The data sets
// range from a forest census to the widest the reader accepts, so that the cost per
// attempt shows whether anything grows with species x samples.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "random/placement.h"
#include "random/ran2.h"
#include "support/random_data.h"

namespace {

using richnull::DataSet;
using richnull::Ran2;

struct Bench {
  const char* name;
  richnull::testing::Shape shape;
};

const Bench benches[] = {
    {"forest_50x225x20000", {50, 225, 20000, false, true}},
    {"small_12x40x1200", {12, 40, 1200, false, true}},
    {"wide_700x6000x100000", {700, 6000, 100000, false, true}},
};

DataSet dataset(int which) {
  std::mt19937 rng(12345);
  return richnull::testing::random_dataset(rng, benches[which].shape);
}

// Calls of the generator between two running state words: the congruential steps.
std::int64_t callsbetween(std::int32_t from, std::int32_t to) {
  std::int64_t calls = 0;
  while (from != to) {
    from = Ran2::step(from);
    ++calls;
  }
  return calls;
}

// A generator past its first call, as every iteration after the first finds it.
struct Running {
  Ran2 ran2;
  std::int32_t word = -1781568000;
  Running() { ran2(&word); }
};

// One iteration, returning the generator calls it made.
std::int64_t iterate(richnull::Placement& placement, Running& gen, richnull::RichnessRow& row) {
  const std::int32_t before = gen.word;
  placement.place(gen.ran2, &gen.word, row);
  return callsbetween(before, gen.word);
}

benchmark::Counter nanosecondsper(std::int64_t events) {
  return benchmark::Counter(static_cast<double>(events) * 1e-9,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Iteration(benchmark::State& state) {
  const DataSet data = dataset(static_cast<int>(state.range(0)));
  richnull::Placement placement(data);
  Running gen;
  richnull::RichnessRow row;
  std::int64_t calls = 0;
  for (auto _ : state) {
    const std::int32_t before = gen.word;
    placement.place(gen.ran2, &gen.word, row);
    state.PauseTiming();
    calls += callsbetween(before, gen.word);
    state.ResumeTiming();
  }
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
  // CPU seconds per generator call and per attempt (two calls), in nanoseconds.
  state.counters["ns_per_call"] = nanosecondsper(calls);
  state.counters["ns_per_attempt"] = nanosecondsper(calls / 2);
  state.SetLabel(benches[state.range(0)].name);
}

// The same number of deviates as one iteration of the same data set, drawn and summed
// with the same generator.
void BM_StreamOfIteration(benchmark::State& state) {
  const DataSet data = dataset(static_cast<int>(state.range(0)));
  richnull::Placement placement(data);
  Running probe;
  richnull::RichnessRow row;
  const std::int64_t calls = iterate(placement, probe, row);

  Running gen;
  double sum = 0;
  for (auto _ : state) {
    gen.ran2.draw(&gen.word, [&sum, calls](auto& next) {
      for (std::int64_t i = 0; i < calls; ++i) sum += next();
    });
    benchmark::DoNotOptimize(sum);
  }
  // The same counters as BM_Iteration, so that both fit one table when interleaved.
  const auto total = calls * static_cast<std::int64_t>(state.iterations());
  state.counters["calls"] = static_cast<double>(calls);
  state.counters["ns_per_call"] = nanosecondsper(total);
  state.counters["ns_per_attempt"] = nanosecondsper(total / 2);
  state.SetLabel(benches[state.range(0)].name);
}

BENCHMARK(BM_Iteration)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamOfIteration)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iteration)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamOfIteration)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
