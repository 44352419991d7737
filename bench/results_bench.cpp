// The cost of one results row at the largest data set the reader accepts (700 samples),
// beside the cheapest placement iteration such a data set can have, so that the two can
// be compared: a row is written once per iteration.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/dataset.h"
#include "random/placement.h"
#include "random/ran2.h"
#include "random/seed.h"
#include "results/results.h"

namespace {

using richnull::RichnessRow;

constexpr std::int32_t samples = 700;
constexpr std::int32_t groups = 5;

// Richness values of one to four digits, as a 700-sample row with up to a few thousand
// species can hold.
RichnessRow widerow() {
  RichnessRow row;
  for (std::int32_t i = 0; i < samples; ++i) row.siterich.push_back((i * 37) % 6001);
  for (std::int32_t g = 0; g < groups; ++g) row.grouprich.push_back(100 + g * 997);
  return row;
}

// A results file in a fresh temporary folder, removed at the end of the benchmark.
class TempResults {
 public:
  TempResults() {
    std::string pattern = (std::filesystem::temp_directory_path() / "richnull-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    file_ = (folder_ / "out.txt").string();
  }
  ~TempResults() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  TempResults(const TempResults&) = delete;
  TempResults& operator=(const TempResults&) = delete;
  const std::string& file() const { return file_; }

 private:
  std::filesystem::path folder_;
  std::string file_;
};

void BM_FormatRow700(benchmark::State& state) {
  const RichnessRow row = widerow();
  std::string line;
  for (auto _ : state) {
    line.clear();
    richnull::format_row(line, row);
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_FormatRow700);

// Open for appending, one write, close: what every iteration pays.
void BM_AppendRow700(benchmark::State& state) {
  const RichnessRow row = widerow();
  const TempResults results;
  if (richnull::create_results(results.file(), samples, groups) != richnull::WriteResult::ok) {
    state.SkipWithError("cannot create the results file");
    return;
  }
  std::int64_t rows = 0;
  for (auto _ : state) {
    if (richnull::append_row(results.file(), row) != richnull::WriteResult::ok) {
      state.SkipWithError("cannot append");
      break;
    }
    // Start afresh now and then, so that the file stays the size of a run.
    if (++rows % 10000 == 0) {
      state.PauseTiming();
      richnull::create_results(results.file(), samples, groups);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_AppendRow700);

// One placement iteration of 700 samples holding one individual each, of 50 species:
// the fewest individuals with every sample filled, so the least a placement can cost.
void BM_PlaceOneIteration700(benchmark::State& state) {
  richnull::DataSet data;
  data.actsites = samples;
  data.tmpfill.assign(samples, 1);
  data.totind2 = samples;
  data.groups = groups;
  data.sitegroup.assign(groups, samples / groups);
  data.actspp = 50;
  for (std::int32_t i = 0; i < data.actspp; ++i) {
    data.name.push_back({std::to_string(i)});
    data.abund.push_back(samples / data.actspp);
  }
  data.totind = samples;

  richnull::Placement placement(data);
  richnull::Ran2 ran2;
  std::int32_t first = richnull::seed_word({1781568000, 250});
  RichnessRow row;
  for (auto _ : state) {
    placement.place(ran2, &first, row);
    benchmark::DoNotOptimize(row.siterich.data());
  }
}
BENCHMARK(BM_PlaceOneIteration700)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
