#include "sampling/fast_sampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/reader.h"
#include "random/placement.h"
#include "random/ran2.h"
#include "support/datasets.h"
#include "support/random_data.h"
#include "support/stats.h"

namespace richnull::sampling {
namespace {

using testing::NamedData;

// Draws `iterations` placements and collects every column.
std::vector<testing::ColumnSums> columns(const DataSet& data, int iterations,
                                         const std::function<void(RichnessRow&)>& placeone) {
  std::vector<testing::ColumnSums> sums(static_cast<std::size_t>(data.actsites + data.groups));
  RichnessRow row;
  for (int i = 0; i < iterations; ++i) {
    placeone(row);
    for (std::size_t c = 0; c < row.siterich.size(); ++c) sums[c].values.push_back(row.siterich[c]);
    for (std::size_t c = 0; c < row.grouprich.size(); ++c)
      sums[row.siterich.size() + c].values.push_back(row.grouprich[c]);
  }
  return sums;
}

// Mean and variance of every column against the exact ones. The tolerances are five
// standard errors for iterations draws: of the mean from the exact variance, of the
// variance from the observed fourth central moment. A column whose exact variance is
// 0 must be constant at its exact mean.
void expect_exact_moments(const DataSet& data, int iterations, const std::vector<testing::ColumnSums>& sums) {
  const auto exact = testing::exactmoments(data);
  ASSERT_EQ(sums.size(), exact.size());
  const double n = iterations;
  for (std::size_t c = 0; c < sums.size(); ++c) {
    const double mean = sums[c].mean();
    const double variance = sums[c].centralmoment(2);
    if (exact[c].variance < 1e-12) {
      EXPECT_NEAR(mean, exact[c].mean, 1e-9) << "column " << c;
      EXPECT_EQ(variance, 0.0) << "column " << c;
      continue;
    }
    EXPECT_NEAR(mean, exact[c].mean, 5 * std::sqrt(exact[c].variance / n)) << "column " << c;
    const double fourth = sums[c].centralmoment(4);
    EXPECT_NEAR(variance * n / (n - 1), exact[c].variance,
                5 * std::sqrt(std::max(fourth - variance * variance, 1e-9) / n))
        << "column " << c;
  }
}

struct StrategyCase {
  const char* name;
  Strategy strategy;
};

class FastSamplerShapes : public ::testing::TestWithParam<std::tuple<NamedData, StrategyCase>> {};

TEST_P(FastSamplerShapes, ColumnsHaveTheExactMeanAndVariance) {
  const auto& [shape, strategy] = GetParam();
  FastSampler sampler(shape.data, strategy.strategy);
  Engine engine = chunk_engine(97, 3);
  constexpr int iterations = 20000;
  const auto sums = columns(shape.data, iterations, [&](RichnessRow& row) { sampler.place(engine, row); });
  expect_exact_moments(shape.data, iterations, sums);
}

// Every placement keeps each species' abundance and each sample's size, and its row is
// the tally of its table: sample richness, group richness over the group's samples.
TEST_P(FastSamplerShapes, EveryPlacementKeepsTheMarginsAndTalliesItsTable) {
  const auto& [shape, strategy] = GetParam();
  const DataSet& d = shape.data;
  FastSampler sampler(d, strategy.strategy);
  Engine engine = chunk_engine(5, 8);
  RichnessRow row;
  std::vector<std::int32_t> table;
  const auto sites = static_cast<std::size_t>(d.actsites);
  for (int i = 0; i < 2000; ++i) {
    if (i % 100 == 0) sampler.restart();
    table.assign(d.abund.size() * sites, 0);
    sampler.place(engine, row, [&](std::size_t species, std::size_t sample, std::int64_t count) {
      table[species * sites + sample] += static_cast<std::int32_t>(count);
    });
    ASSERT_EQ(table.size(), d.abund.size() * sites);
    ASSERT_EQ(row.siterich.size(), sites);
    ASSERT_EQ(row.grouprich.size(), d.sitegroup.size());
    for (std::size_t s = 0; s < d.abund.size(); ++s) {
      std::int64_t placed = 0;
      for (std::size_t j = 0; j < sites; ++j) placed += table[s * sites + j];
      ASSERT_EQ(placed, d.abund[s]) << "species " << s;
    }
    for (std::size_t j = 0; j < sites; ++j) {
      std::int64_t filled = 0;
      std::int32_t present = 0;
      for (std::size_t s = 0; s < d.abund.size(); ++s) {
        ASSERT_GE(table[s * sites + j], 0);
        filled += table[s * sites + j];
        present += table[s * sites + j] > 0;
      }
      ASSERT_EQ(filled, d.tmpfill[j]) << "sample " << j;
      ASSERT_EQ(row.siterich[j], present) << "sample " << j;
      ASSERT_LE(row.siterich[j], std::min<std::int64_t>(d.tmpfill[j], d.actspp));
    }
    std::size_t site = 0;
    for (std::size_t g = 0; g < d.sitegroup.size(); ++g) {
      std::int32_t present = 0;
      for (std::size_t s = 0; s < d.abund.size(); ++s) {
        bool here = false;
        for (std::size_t j = site; j < site + static_cast<std::size_t>(d.sitegroup[g]); ++j)
          here = here || table[s * sites + j] > 0;
        present += here;
      }
      for (std::size_t j = site; j < site + static_cast<std::size_t>(d.sitegroup[g]); ++j)
        ASSERT_GE(row.grouprich[g], row.siterich[j]);
      ASSERT_EQ(row.grouprich[g], present) << "group " << g;
      site += static_cast<std::size_t>(d.sitegroup[g]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ShapesAndStrategies, FastSamplerShapes,
                         ::testing::Combine(::testing::ValuesIn(testing::test_shapes()),
                                            ::testing::Values(StrategyCase{"permutation", Strategy::permutation},
                                                              StrategyCase{"sequential", Strategy::sequential})),
                         [](const auto& testinfo) {
                           return std::string(std::get<0>(testinfo.param).name) + "_" +
                                  std::get<1>(testinfo.param).name;
                         });

// The interactive program's placement samples the same distribution: the same exact
// moments hold for it, on the shapes small enough for its rejection loop.
TEST(ClassicPlacement, ColumnsHaveTheExactMeanAndVariance) {
  for (const NamedData& shape : testing::test_shapes()) {
    if (shape.data.totind > 100) continue;
    SCOPED_TRACE(shape.name);
    Placement placement(shape.data);
    Ran2 ran2;
    std::int32_t word = -123456789;
    constexpr int iterations = 10000;
    const auto sums = columns(shape.data, iterations, [&](RichnessRow& row) { placement.place(ran2, &word, row); });
    expect_exact_moments(shape.data, iterations, sums);
  }
}

std::map<std::int64_t, double> histogram(const testing::ColumnSums& column) {
  std::map<std::int64_t, double> counts;
  for (const double v : column.values) counts[static_cast<std::int64_t>(v)] += 1;
  return counts;
}

// The whole distribution of every column, not only its first two moments: classic
// against each fast strategy, by a chi-square test of homogeneity at the 1e-6 level.
TEST(FastAgainstClassic, EveryColumnHasTheSameDistribution) {
  const DataSet data = testing::test_shapes()[0].data;
  constexpr int iterations = 10000;
  Placement placement(data);
  Ran2 ran2;
  std::int32_t word = -987654321;
  const auto classic = columns(data, iterations, [&](RichnessRow& row) { placement.place(ran2, &word, row); });
  for (const Strategy strategy : {Strategy::permutation, Strategy::sequential}) {
    FastSampler sampler(data, strategy);
    Engine engine = chunk_engine(11, 0);
    const auto fast = columns(data, iterations, [&](RichnessRow& row) { sampler.place(engine, row); });
    for (std::size_t c = 0; c < fast.size(); ++c) {
      const testing::ChiSquare test = testing::homogeneity(histogram(classic[c]), histogram(fast[c]));
      if (test.df < 1) continue;
      EXPECT_LT(test.statistic, testing::chisquarequantile(test.df, 4.753))
          << "column " << c << ", strategy " << static_cast<int>(strategy) << ", df " << test.df;
    }
  }
}

// A tiny data set whose species are all placed singly: every distinct order of the
// individuals' species over the places of the samples is equally likely, so enumerating
// them gives the exact distribution of the row. As it is, its species take subsets of the
// free places; padded with empty samples beyond the interactive program's 700, they take
// free slots through the guide, which skips the empty samples' runs.
struct TinyCase {
  const char* name;
  std::vector<std::int64_t> sizes;
  std::vector<std::int32_t> groups;
  std::vector<std::int64_t> abund;
};

void PrintTo(const TinyCase& c, std::ostream* os) { *os << c.name; }

struct Padding {
  const char* name;
  std::size_t samples;  // at least the case's; the samples past its own are empty
  bool subsets;
};

class SinglyAgainstEnumeration : public ::testing::TestWithParam<std::tuple<TinyCase, Padding>> {};

TEST_P(SinglyAgainstEnumeration, RowsHaveTheExactDistribution) {
  const auto& [c, padding] = GetParam();
  std::vector<std::int64_t> sizes = c.sizes;
  sizes.resize(std::max(padding.samples, sizes.size()), 0);
  const DataSet data = testing::make_dataset(sizes, c.abund, c.groups);
  for (const std::int64_t a : c.abund) ASSERT_TRUE(places_singly(data, a));
  ASSERT_EQ(draws_subsets(data), padding.subsets);

  // The exact distribution: the species of each place, over every distinct order.
  std::vector<std::int32_t> order;
  for (std::size_t s = 0; s < c.abund.size(); ++s)
    order.insert(order.end(), static_cast<std::size_t>(c.abund[s]), static_cast<std::int32_t>(s));
  std::map<std::vector<std::int32_t>, double> exact;
  double orders = 0;
  do {
    std::vector<std::int32_t> row;
    std::size_t place = 0;
    std::vector<std::vector<bool>> in_sample;
    for (const std::int64_t size : c.sizes) {
      std::vector<bool> present(c.abund.size(), false);
      for (std::int64_t k = 0; k < size; ++k) present[static_cast<std::size_t>(order[place++])] = true;
      row.push_back(static_cast<std::int32_t>(std::count(present.begin(), present.end(), true)));
      in_sample.push_back(present);
    }
    std::size_t sample = 0;
    for (const std::int32_t g : c.groups) {
      std::vector<bool> present(c.abund.size(), false);
      for (std::int32_t k = 0; k < g; ++k, ++sample) {
        for (std::size_t s = 0; s < present.size(); ++s) {
          if (sample < in_sample.size() && in_sample[sample][s]) present[s] = true;
        }
      }
      row.push_back(static_cast<std::int32_t>(std::count(present.begin(), present.end(), true)));
    }
    exact[row] += 1;
    orders += 1;
  } while (std::next_permutation(order.begin(), order.end()));

  FastSampler sampler(data, Strategy::sequential);
  Engine engine = chunk_engine(2718, 28);
  constexpr int iterations = 40000;
  std::map<std::vector<std::int32_t>, double> seen;
  RichnessRow row;
  for (int i = 0; i < iterations; ++i) {
    sampler.place(engine, row);
    // The empty samples hold nothing; the row as the enumeration has it.
    for (std::size_t j = c.sizes.size(); j < row.siterich.size(); ++j) ASSERT_EQ(row.siterich[j], 0);
    std::vector<std::int32_t> key(row.siterich.begin(),
                                  row.siterich.begin() + static_cast<std::ptrdiff_t>(c.sizes.size()));
    key.insert(key.end(), row.grouprich.begin(), row.grouprich.end());
    ASSERT_TRUE(exact.contains(key));
    seen[key] += 1;
  }
  double statistic = 0;
  for (const auto& [key, count] : exact) {
    const double expected = iterations * count / orders;
    const double observed = seen.contains(key) ? seen[key] : 0.0;
    statistic += (observed - expected) * (observed - expected) / expected;
  }
  if (exact.size() > 1) {
    EXPECT_LT(statistic, testing::chisquarequantile(static_cast<double>(exact.size() - 1), 4.753))
        << exact.size() << " rows";
  }
}

INSTANTIATE_TEST_SUITE_P(
    TinyDataSets, SinglyAgainstEnumeration,
    ::testing::Combine(::testing::Values(TinyCase{"three_samples_two_groups", {2, 1, 3}, {2, 1}, {2, 1, 1, 2}},
                                         TinyCase{"room_left_in_one_sample", {4, 1, 2}, {3}, {3, 1, 1, 1, 1}},
                                         TinyCase{"an_empty_sample_between", {2, 0, 2, 1}, {2, 2}, {1, 1, 2, 0, 1}},
                                         TinyCase{"one_species_fills_the_rooms", {3, 2, 2}, {3}, {6, 1}}),
                       ::testing::Values(Padding{"subsets", 0, true}, Padding{"slots", 701, false})),
    [](const auto& row) { return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name; });

// The sequential strategy, its rare species drawn one individual at a time and its common
// ones sample by sample, against the permutation: every column's richness and the cells
// of a rare and a common species must have one distribution, by chi-square tests of
// homogeneity at the 1e-6 level. Over few samples the rare species take subsets of the
// free places, over more they take free slots through the guide; in both the last of
// them fill the rooms up, so that slots are laid out anew and subsets draw again.
TEST(PlacesSingly, AgreesWithThePermutation) {
  // 20 samples, two of them empty: a species of 320 or more goes sample by sample.
  const std::vector<std::int64_t> sizes{24, 18, 28, 0, 22, 26, 20, 24, 18, 30, 22, 0, 28, 24, 20, 26, 22, 18, 24, 26};
  std::vector<std::int64_t> twice = sizes;
  twice.insert(twice.end(), sizes.begin(), sizes.end());
  struct Case {
    const char* name;
    DataSet data;
    std::int64_t least_by_samples;
    bool subsets;
  };
  const std::vector<Case> cases = {
      {"subsets", testing::make_dataset(sizes, {340, 40, 20, 10, 5, 2, 1, 0, 2}, {10, 10}), 320, true},
      {"slots", testing::make_dataset(twice, {680, 80, 40, 20, 10, 4, 2, 0, 4}, {20, 20}), 640, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataSet& data = c.data;
    ASSERT_FALSE(places_singly(data, data.abund[0]));
    ASSERT_FALSE(places_singly(data, c.least_by_samples));
    ASSERT_TRUE(places_singly(data, c.least_by_samples - 1));
    ASSERT_EQ(draws_subsets(data), c.subsets);
    constexpr int iterations = 8000;
    // Columns: the richness of samples 0, 2, 7, 13 and 19 and of both groups; then the
    // individuals of species 0 (by samples) and 1 (singly) in samples 2 and 18.
    const auto collect = [&](Strategy strategy, std::uint64_t seed) {
      FastSampler sampler(data, strategy);
      Engine engine = chunk_engine(seed, 0);
      std::vector<std::map<std::int64_t, double>> columns(11);
      RichnessRow row;
      std::map<std::pair<std::size_t, std::size_t>, std::int64_t> cells;
      for (int i = 0; i < iterations; ++i) {
        cells.clear();
        sampler.place(engine, row, [&](std::size_t s, std::size_t j, std::int64_t count) { cells[{s, j}] += count; });
        std::size_t column = 0;
        for (const std::size_t j : {0U, 2U, 7U, 13U, 19U}) columns[column++][row.siterich[j]] += 1;
        for (const std::int32_t g : row.grouprich) columns[column++][g] += 1;
        for (const std::size_t s : {0U, 1U}) {
          for (const std::size_t j : {2U, 18U}) columns[column++][cells[{s, j}]] += 1;
        }
      }
      return columns;
    };
    const auto by_samples = collect(Strategy::permutation, 31);
    const auto by_individuals = collect(Strategy::sequential, 32);
    for (std::size_t column = 0; column < by_samples.size(); ++column) {
      const testing::ChiSquare test = testing::homogeneity(by_samples[column], by_individuals[column]);
      ASSERT_GE(test.df, 1) << "column " << column;
      EXPECT_LT(test.statistic, testing::chisquarequantile(test.df, 4.753))
          << "column " << column << ", df " << test.df;
    }
  }
}

TEST(ChooseStrategy, ManyIndividualsOverFewSamplesGoSequentialAndFewIndividualsGoByPermutation) {
  // 20 samples of 50000 individuals of 100 species: shuffling a million individuals
  // costs far more than 2000 hypergeometric draws.
  std::vector<std::int64_t> abund(100, 10000);
  EXPECT_EQ(choose_strategy(testing::make_dataset(std::vector<std::int64_t>(20, 50000), abund)), Strategy::sequential);
  // 700 samples of 2 individuals of 1400 species of 1: one draw per individual beats a
  // hypergeometric draw for nearly every species and sample.
  EXPECT_EQ(
      choose_strategy(testing::make_dataset(std::vector<std::int64_t>(700, 2), std::vector<std::int64_t>(1400, 1))),
      Strategy::permutation);
}

// The strategy decides what a seed gives: the shipped examples keep theirs, so that their
// results at a seed stay what the documentation shows.
TEST(ChooseStrategy, TheShippedExamplesKeepTheirStrategy) {
  std::ostringstream report;
  EXPECT_EQ(choose_strategy(read_data(RICHNULL_EXAMPLES "/meadow.txt", report)), Strategy::permutation);
  EXPECT_EQ(choose_strategy(read_data(RICHNULL_EXAMPLES "/small.txt", report)), Strategy::permutation);
}

}  // namespace
}  // namespace richnull::sampling
