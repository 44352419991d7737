// The sequential strategy on a large data file against its yardstick, side by side in one
// run: one placement against as many hypergeometric variates as the placement handles
// units, the sum over species of min(abundance, samples), each variate the split of a
// species' individuals at the first sample it visits; and, to fit the cost model that
// chooses between the strategies, one placement by the permutation.
//   sparse_bench DATAFILE ROUNDS
// Rounds alternate the three, so that a neighbour's load falls on all alike; prints the
// fastest and the median of each, in seconds, and their ratios, one "name value" a line.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/limits.h"
#include "data/reader.h"
#include "sampling/fast_sampler.h"
#include "sampling/hypergeometric.h"

namespace {

using namespace richnull;
using namespace richnull::sampling;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The yardstick: for each species, min(abundance, samples) variates of its split at the
// first samples, each sample's share of all individuals.
std::int64_t draw_variates(const DataSet& data, Engine& engine) {
  std::int64_t sum = 0;
  for (const std::int64_t a : data.abund) {
    const std::int64_t units = std::min<std::int64_t>(a, data.actsites);
    for (std::int64_t j = 0; j < units; ++j) {
      const std::int64_t size = data.tmpfill[static_cast<std::size_t>(j)];
      sum += hypergeometric(engine, size, data.totind - size, a);
    }
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sparse_bench DATAFILE ROUNDS\n";
    return 2;
  }
  std::ostringstream report;
  const DataSet data = read_data(argv[1], report, Diagnosis::precise);
  const int rounds = std::stoi(argv[2]);
  std::int64_t units = 0;
  for (const std::int64_t a : data.abund) units += std::min<std::int64_t>(a, data.actsites);

  FastSampler sampler(data, Strategy::sequential);
  // The permutation indexes species in 16 bits: past that many it is never chosen.
  const bool shuffles_too = data.actspp <= max_indexed_species;
  std::unique_ptr<FastSampler> shuffler;
  if (shuffles_too) shuffler = std::make_unique<FastSampler>(data, Strategy::permutation);
  Engine engine = chunk_engine(1, 0);
  RichnessRow row;
  std::vector<double> placements, variates, shuffles;
  std::int64_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    sampler.place(engine, row);
    placements.push_back(seconds_since(start));
    sink += row.siterich[0];
    start = std::chrono::steady_clock::now();
    sink += draw_variates(data, engine);
    variates.push_back(seconds_since(start));
    if (!shuffles_too) continue;
    start = std::chrono::steady_clock::now();
    shuffler->place(engine, row);
    shuffles.push_back(seconds_since(start));
    sink += row.siterich[0];
  }
  const double fastest_placement = *std::min_element(placements.begin(), placements.end());
  const double fastest_variates = *std::min_element(variates.begin(), variates.end());
  std::cout << "units " << units << '\n'
            << "chosen " << (choose_strategy(data) == Strategy::sequential ? "sequential" : "permutation") << '\n'
            << "placement_fastest " << fastest_placement << '\n'
            << "placement_median " << median(placements) << '\n'
            << "variates_fastest " << fastest_variates << '\n'
            << "variates_median " << median(variates) << '\n'
            << "ratio_fastest " << fastest_placement / fastest_variates << '\n'
            << "ratio_median " << median(placements) / median(variates) << '\n'
            << "permutation_fastest "
            << (shuffles_too ? std::to_string(*std::min_element(shuffles.begin(), shuffles.end())) : "NA") << '\n'
            << "permutation_median " << (shuffles_too ? std::to_string(median(shuffles)) : "NA") << '\n'
            << "estimate_sequential " << sequential_cost(data) * 1e-9 << '\n'
            << "estimate_permutation " << permutation_cost(data) * 1e-9 << '\n'
            << "checksum " << sink % 10 << '\n';
  return 0;
}
