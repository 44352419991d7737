// The sequential strategy on a deep table (few samples, many reads), its placement alone,
// and its two parts apart: the species split sample by sample (a hypergeometric draw per
// visit) and the species placed one individual at a time.
//   deep_bench DATAFILE ROUNDS
// Prints the fastest and the median placement in seconds, and how the species divide
// between the two parts, one "name value" a line; under perf, a few hundred rounds show
// where a placement's time goes.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/reader.h"
#include "sampling/fast_sampler.h"

namespace {

using namespace richnull;
using namespace richnull::sampling;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: deep_bench DATAFILE ROUNDS\n";
    return 2;
  }
  std::ostringstream report;
  const DataSet data = read_data(argv[1], report, Diagnosis::precise);
  const int rounds = std::stoi(argv[2]);
  std::int64_t split_species = 0;
  std::int64_t split_individuals = 0;
  std::int64_t single_species = 0;
  std::int64_t single_individuals = 0;
  for (const std::int64_t a : data.abund) {
    if (a == 0) continue;
    if (places_singly(data, a)) {
      ++single_species;
      single_individuals += a;
    } else {
      ++split_species;
      split_individuals += a;
    }
  }
  FastSampler sampler(data, Strategy::sequential);
  Engine engine = chunk_engine(1, 0);
  RichnessRow row;
  std::vector<double> placements;
  std::int64_t sink = 0;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    sampler.place(engine, row);
    placements.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    sink += row.siterich[0];
  }
  std::cout << "samples " << data.actsites << '\n'
            << "split_species " << split_species << '\n'
            << "split_individuals " << split_individuals << '\n'
            << "single_species " << single_species << '\n'
            << "single_individuals " << single_individuals << '\n'
            << "placement_fastest " << *std::min_element(placements.begin(), placements.end()) << '\n'
            << "placement_median " << median(placements) << '\n'
            << "checksum " << sink % 10 << '\n';
  return 0;
}
