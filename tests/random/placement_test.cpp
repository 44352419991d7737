#include "random/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>

#include "reference/literal_placement.h"
#include "reference/plain_ran2.h"
#include "support/random_data.h"

namespace richnull {
namespace {

using testing::make_dataset;
using testing::random_dataset;
using testing::Shape;

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// What every placement must satisfy, checked on the individuals as the literal placement
// placed them from the same draws.
void expect_invariants(const DataSet& d, const std::vector<std::vector<std::int32_t>>& cells, const RichnessRow& row) {
  std::int32_t present = 0;
  for (std::int32_t s = 0; s < d.actspp; ++s) {
    std::int32_t placed = 0;
    for (const std::int32_t c : cells[at(s)]) placed += c;
    ASSERT_EQ(placed, d.abund[at(s)]) << "species " << s;
    if (d.abund[at(s)] > 0) ++present;
  }
  for (std::int32_t m = 0; m < d.actsites; ++m) {
    std::int32_t size = 0, rich = 0;
    for (std::int32_t s = 0; s < d.actspp; ++s) {
      size += cells[at(s)][at(m)];
      rich += cells[at(s)][at(m)] > 0;
    }
    ASSERT_EQ(size, d.tmpfill[at(m)]) << "sample " << m;
    ASSERT_EQ(row.siterich[at(m)], rich) << "sample " << m;
    ASSERT_LE(row.siterich[at(m)], std::min<std::int64_t>(d.tmpfill[at(m)], present));
  }
  std::int32_t start = 0;
  for (std::int32_t g = 0; g < d.groups; ++g) {
    for (std::int32_t m = start; m < start + d.sitegroup[at(g)]; ++m) {
      ASSERT_GE(row.grouprich[at(g)], row.siterich[at(m)]) << "group " << g << ", sample " << m;
    }
    start += d.sitegroup[at(g)];
  }
}

struct Checked {
  std::int32_t datasets = 0;
  std::int64_t iterations = 0;
};

// Runs the program's placement and the literal one side by side from the same state word
// and requires the same rows and the same generator state after every iteration.
void expect_same_as_literal(const DataSet& d, std::int32_t seed, int iterations) {
  Placement placement(d);
  Ran2 fast;
  reference::PlainRan2 plain;
  std::int32_t fastword = seed, plainword = seed;
  std::vector<std::vector<std::int32_t>> cells;
  RichnessRow row;
  for (int iter = 0; iter < iterations; ++iter) {
    placement.place(fast, &fastword, row);
    const RichnessRow expected = reference::literal_placement(d, plain, &plainword, &cells);
    ASSERT_EQ(row.siterich, expected.siterich) << "iteration " << iter;
    ASSERT_EQ(row.grouprich, expected.grouprich) << "iteration " << iter;
    ASSERT_EQ(fastword, plainword) << "iteration " << iter;
    ASSERT_EQ(fast.iy(), plain.iy) << "iteration " << iter;
    const auto table = fast.iv();
    ASSERT_TRUE(std::equal(table.begin(), table.end(), plain.iv)) << "iteration " << iter;
    ASSERT_NO_FATAL_FAILURE(expect_invariants(d, cells, row)) << "iteration " << iter;
  }
}

TEST(Placement, SameAsLiteralOnGeneratedDataSets) {
  std::mt19937 rng(20261216);
  // Shapes from the degenerate to the wide; each is drawn many times with other sizes.
  const Shape shapes[] = {
      {1, 1, 5},
      {1, 12, 40},
      {6, 1, 30},
      {5, 8, 0},
      {4, 6, 25, false},
      {8, 30, 120},
      {12, 5, 60, true, false},
      {3, 40, 90},
      {250, 20, 300},
      {40, 600, 800},
      {20, 3, 200},
      {2, 2, 2, false},
      {60, 60, 150},
      {9, 2000, 2500},
  };
  const std::int32_t seeds[] = {-1, 0, 17, INT32_MIN, -2147483647, -1781567999};
  int datasets = 0;
  for (int round = 0; round < 15; ++round) {
    for (const Shape& base : shapes) {
      Shape shape = base;
      if (round > 0) {
        // Vary the sizes around the base shape.
        std::uniform_real_distribution<double> scale(0.5, 1.5);
        const auto vary = [&](std::int32_t v, std::int32_t lo) {
          return std::max(lo, static_cast<std::int32_t>(v * scale(rng)));
        };
        shape.samples = vary(shape.samples, 1);
        shape.species = vary(shape.species, 1);
        shape.individuals = shape.individuals == 0 ? 0 : vary(shape.individuals, 1);
        if (!shape.zeros) shape.individuals = std::max({shape.individuals, shape.samples, shape.species});
      }
      const DataSet d = random_dataset(rng, shape);
      const std::int32_t seed = round == 0 ? seeds[datasets % 6] : -static_cast<std::int32_t>(rng() >> 1);
      ASSERT_NO_FATAL_FAILURE(expect_same_as_literal(d, seed, 50))
          << "data set " << datasets << ": " << d.actsites << " samples, " << d.actspp << " species, " << d.totind
          << " individuals, " << d.groups << " groups, seed " << seed;
      ++datasets;
    }
  }
  EXPECT_GE(datasets, 200);
}

TEST(Placement, DeterminedShapes) {
  struct Case {
    const char* what;
    DataSet data;
    RichnessRow row;  // the row of every iteration
  };
  const Case cases[] = {
      {"no individuals", make_dataset({0, 0}, {0, 0, 0}, {2}), {{0, 0}, {0}}},
      {"one sample holds all", make_dataset({12}, {5, 0, 4, 3}), {{3}, {}}},
      {"one species", make_dataset({3, 0, 2}, {5}, {1, 2}), {{1, 0, 1}, {1, 1}}},
      {"a group of all samples", make_dataset({2, 3, 4}, {1, 0, 6, 2}, {3}), {{}, {3}}},
      {"groups leaving samples out", make_dataset({1, 1, 1, 1}, {4}, {1, 1}), {{1, 1, 1, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    Placement placement(c.data);
    Ran2 ran2;
    std::int32_t word = -42;
    RichnessRow row;
    for (int iter = 0; iter < 100; ++iter) {
      placement.place(ran2, &word, row);
      if (!c.row.siterich.empty()) {
        ASSERT_EQ(row.siterich, c.row.siterich) << c.what;
      }
      ASSERT_EQ(row.grouprich, c.row.grouprich) << c.what;
    }
  }
}

// Data sets on which the rejection loop would never end, or that the tables cannot hold,
// are refused when the placement is set up.
TEST(Placement, RefusesDataSetsItCannotPlace) {
  DataSet unequal = make_dataset({3, 2}, {4, 1});
  unequal.totind2 = 6;
  DataSet toomany = make_dataset({8333334}, {8333334});
  DataSet toomanyspecies = make_dataset({65537}, std::vector<std::int64_t>(65537, 1));
  for (const DataSet* d : {&unequal, &toomany, &toomanyspecies}) {
    EXPECT_THROW(Placement{*d}, std::invalid_argument) << d->actspp << " species";
  }
  EXPECT_NO_THROW(Placement{make_dataset({65536}, std::vector<std::int64_t>(65536, 1))});
}

// Exact expected richness of a random subset of n of the N individuals.
double expectedrichness(const std::vector<std::int64_t>& abund, std::int64_t n) {
  std::int64_t total = 0;
  for (const std::int64_t a : abund) total += a;
  double e = 0;
  for (const std::int64_t a : abund) {
    // C(N - a, n) / C(N, n) as a product of n ratios.
    long double absent = 1;
    for (std::int64_t i = 0; i < n; ++i) absent *= static_cast<long double>(total - a - i) / (total - i);
    e += static_cast<double>(1 - std::max(absent, 0.0L));
  }
  return e;
}

// A placement that agrees with the literal one but is biased in both would still be
// caught here: the means must match the exact expectation.
TEST(Placement, MeanRichnessMatchesExactExpectation) {
  const DataSet d = make_dataset({30, 5, 60, 45, 20, 80, 10, 50},
                                 {70, 60, 40, 30, 25, 20, 15, 10, 8, 6, 5, 4, 3, 2, 1, 1, 0, 0, 0, 0}, {3, 2, 2});
  const std::int32_t columns = d.actsites + d.groups;
  std::vector<std::int64_t> sizes(d.tmpfill.begin(), d.tmpfill.end());
  for (std::int32_t g = 0, start = 0; g < d.groups; start += d.sitegroup[at(g)], ++g) {
    sizes.push_back(
        std::accumulate(d.tmpfill.begin() + start, d.tmpfill.begin() + start + d.sitegroup[at(g)], std::int64_t{0}));
  }
  std::vector<double> sum(at(columns), 0), sumsq(at(columns), 0);
  Placement placement(d);
  Ran2 ran2;
  std::int32_t word = -1781568000;
  RichnessRow row;
  constexpr int n = 10000;
  for (int iter = 0; iter < n; ++iter) {
    placement.place(ran2, &word, row);
    std::vector<std::int32_t> all = row.siterich;
    all.insert(all.end(), row.grouprich.begin(), row.grouprich.end());
    for (std::size_t c = 0; c < all.size(); ++c) {
      sum[c] += all[c];
      sumsq[c] += static_cast<double>(all[c]) * all[c];
    }
  }
  for (std::size_t c = 0; c < at(columns); ++c) {
    const double mean = sum[c] / n;
    const double sd = std::sqrt(std::max(0.0, (sumsq[c] - n * mean * mean) / (n - 1)));
    const double expected = expectedrichness(d.abund, sizes[c]);
    EXPECT_NEAR(mean, expected, std::max(4 * sd / std::sqrt(n), 1e-9)) << "column " << c;
  }
}

}  // namespace
}  // namespace richnull
