// One community written as a sites-rows, a species-rows and a long table, its species
// and cells in different orders, gives byte-identical results at one seed: the samplers
// take the species in their canonical order, whatever order the table lists them in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull::batch {
namespace {

using testing::TempDir;

constexpr int samples = 7;
constexpr int species = 9;

// Counts of species k in sample j: two species of equal abundance (ties broken by name),
// a species absent from some samples, one sample of a single individual.
std::int64_t count(int j, int k) {
  if (j == 6) return k == 0 ? 1 : 0;
  if (k == 3 || k == 4) return 2 + j % 2;  // equal totals
  return (j * 3 + k * 5) % 7 * (k % 3 + 1);
}

std::string sample(int j) { return "site" + std::to_string(j + 1); }
std::string taxon(int k) { return "sp_" + std::string(1, static_cast<char>('a' + (k * 4) % species)); }

std::vector<int> shuffled(int n, std::uint32_t seed) {
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  std::mt19937 engine(seed);
  std::shuffle(order.begin(), order.end(), engine);
  return order;
}

TEST(Layouts, GiveTheSameResultsWhateverTheOrderOfTheSpeciesAndCells) {
  TempDir dir;
  std::ostringstream sites;
  sites << "sample";
  const std::vector<int> columns = shuffled(species, 1);
  for (const int k : columns) sites << ',' << taxon(k);
  sites << '\n';
  for (int j = 0; j < samples; ++j) {
    sites << sample(j);
    for (const int k : columns) sites << ',' << count(j, k);
    sites << '\n';
  }
  dir.write("sites.csv", sites.str());

  std::ostringstream rows;
  rows << "species";
  for (int j = 0; j < samples; ++j) rows << ',' << sample(j);
  rows << '\n';
  for (const int k : shuffled(species, 2)) {
    rows << taxon(k);
    for (int j = 0; j < samples; ++j) rows << ',' << count(j, k);
    rows << '\n';
  }
  dir.write("species.csv", rows.str());

  // Sample by sample, as the samples' order is the results' columns; within each the
  // cells in another order, zeros left out.
  std::ostringstream cells;
  cells << "count,species,sample\n";
  for (int j = 0; j < samples; ++j) {
    for (const int k : shuffled(species, 3 + static_cast<std::uint32_t>(j))) {
      if (count(j, k) > 0) cells << count(j, k) << ',' << taxon(k) << ',' << sample(j) << '\n';
    }
  }
  dir.write("long.csv", cells.str());
  dir.write("groups.csv",
            "sample,group\nsite1,wet\nsite3,wet\nsite2,dry\nsite4,wet\nsite5,dry\nsite6,dry\nsite7,dry\n");

  // The permutation, and the sequential strategy under a budget that refuses the
  // permutation: they draw differently, so the second run must differ from the first.
  std::string permutation;
  for (const char* memory : {"1G", "5320"}) {
    std::string first;
    for (const auto& [format, file] : {std::pair{"sites-rows", "sites.csv"}, std::pair{"species-rows", "species.csv"},
                                       std::pair{"long", "long.csv"}}) {
      const testing::ProcessResult r =
          testing::run_process(RICHNULL_BATCH_BINARY,
                               {"-q", "-n", "300", "-s", "23", "-j", "2", "--memory", memory, "--format", format,
                                "--groups", "groups.csv", file, "out.txt"},
                               "", dir.path());
      ASSERT_EQ(r.status, 0) << format << ": " << r.err;
      const std::string out = dir.read("out.txt");
      ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 301) << format;
      if (first.empty()) {
        first = out;
      } else {
        EXPECT_EQ(out, first) << format << ", --memory " << memory;
      }
    }
    if (permutation.empty()) {
      permutation = first;
    } else {
      EXPECT_NE(first, permutation);
    }
  }
}

}  // namespace
}  // namespace richnull::batch
