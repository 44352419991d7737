// The generator's stream: the program's form against the plain factorised one. Both
// produce the same doubles; the checksum keeps every deviate alive. The program draws
// its stream through Ran2::draw; one deviate per call of Ran2::operator() is shown too.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "baseline/plain_ran2.h"
#include "random/ran2.h"

namespace {

constexpr int block = 1 << 20;

template <class Generator>
void stream(benchmark::State& state) {
  Generator ran2;
  std::int32_t word = -1781568000;
  double sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < block; ++i) sum += ran2(&word);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * block);
}

// Calls the plain function, whose state is the process's one table.
struct Plain {
  double operator()(std::int32_t* idum) { return richnull::baseline::plainran2(idum); }
};

void BM_Ran2Plain(benchmark::State& state) { stream<Plain>(state); }
void BM_Ran2OneCall(benchmark::State& state) { stream<richnull::Ran2>(state); }

void BM_Ran2(benchmark::State& state) {
  richnull::Ran2 ran2;
  std::int32_t word = -1781568000;
  double sum = 0;
  for (auto _ : state) {
    ran2.draw(&word, [&sum](auto& next) {
      for (int i = 0; i < block; ++i) sum += next();
    });
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * block);
}

BENCHMARK(BM_Ran2Plain);
BENCHMARK(BM_Ran2);
BENCHMARK(BM_Ran2OneCall);

}  // namespace

BENCHMARK_MAIN();
