#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/sample_groups.h"
#include "sampling/fast_sampler.h"
#include "support/datasets.h"
#include "support/random_data.h"

namespace richnull::sampling {
namespace {

// The permutation written plainly: the individuals by canonical rank, kept from one
// placement to the next and put back at restart; a partial Fisher-Yates shuffle, sample
// by sample, by uniform_below_each on the engine itself; the last non-empty sample takes
// the individuals left; richness counted with sets.
class LiteralPermutation {
 public:
  explicit LiteralPermutation(const DataSet& data) : data_(data), groups_(sample_groups(data)) { restart(); }

  void restart() {
    pool_.clear();
    const std::vector<std::int32_t> order = canonical_species(data_);
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
      pool_.insert(pool_.end(), static_cast<std::size_t>(data_.abund[static_cast<std::size_t>(order[rank])]), rank);
    }
  }

  RichnessRow place(Engine& engine) {
    const auto total = static_cast<std::int64_t>(pool_.size());
    std::int64_t last_start = total;
    for (std::int32_t j = data_.actsites - 1; j >= 0; --j) {
      if (data_.tmpfill[static_cast<std::size_t>(j)] > 0) {
        last_start = total - data_.tmpfill[static_cast<std::size_t>(j)];
        break;
      }
    }
    RichnessRow row;
    row.siterich.assign(static_cast<std::size_t>(data_.actsites), 0);
    row.grouprich.assign(static_cast<std::size_t>(data_.groups), 0);
    std::vector<std::set<std::size_t>> in_group(static_cast<std::size_t>(data_.groups));
    std::int64_t slot = 0;
    for (std::int32_t j = 0; j < data_.actsites; ++j) {
      const std::int64_t end = slot + data_.tmpfill[static_cast<std::size_t>(j)];
      const std::int64_t shuffle_end = std::min(end, last_start);
      if (slot < shuffle_end) {
        uniform_below_each(engine, static_cast<std::uint64_t>(total - slot),
                           static_cast<std::size_t>(shuffle_end - slot), [&](std::size_t t, std::uint64_t offset) {
                             const auto at = static_cast<std::size_t>(slot) + t;
                             std::swap(pool_[at], pool_[at + offset]);
                           });
      }
      const std::set<std::size_t> present(pool_.begin() + slot, pool_.begin() + end);
      row.siterich[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(present.size());
      const std::int32_t g = groups_[static_cast<std::size_t>(j)];
      if (g >= 0) in_group[static_cast<std::size_t>(g)].insert(present.begin(), present.end());
      slot = end;
    }
    for (std::size_t g = 0; g < in_group.size(); ++g) row.grouprich[g] = static_cast<std::int32_t>(in_group[g].size());
    return row;
  }

 private:
  const DataSet& data_;
  std::vector<std::int32_t> groups_;
  std::vector<std::size_t> pool_;
};

// A data set of the given sizes with species drawn at random over them.
DataSet spread(std::vector<std::int64_t> sizes, std::size_t species, std::vector<std::int32_t> groups, unsigned seed) {
  std::mt19937 rng(seed);
  std::int64_t total = 0;
  for (const std::int64_t s : sizes) total += s;
  std::vector<std::int64_t> abund(species, 0);
  // A few abundant species and a long tail of rare ones, as in a census.
  std::discrete_distribution<std::size_t> pick(species, 0.0, static_cast<double>(species),
                                               [](double x) { return 1.0 / (1.0 + x * x / 4.0); });
  for (std::int64_t i = 0; i < total; ++i) ++abund[pick(rng)];
  return testing::make_dataset(sizes, abund, groups);
}

struct Shape {
  std::string name;
  DataSet data;
};

std::vector<Shape> shapes() {
  std::vector<Shape> out;
  for (testing::NamedData& d : testing::test_shapes()) out.push_back({d.name, std::move(d.data)});
  // A census: 50 plots of 300 to 600 trees of 225 species in five habitats (a byte per
  // species, counted with marks).
  std::vector<std::int64_t> plots;
  for (int j = 0; j < 50; ++j) plots.push_back(300 + (j * 37) % 300);
  out.push_back({"census", spread(plots, 225, {10, 10, 10, 10, 10}, 1)});
  // More than 2^16 individuals, so that the first draws go three to an output.
  out.push_back({"beyond_four_ranges", spread(std::vector<std::int64_t>(12, 7000), 40, {6}, 2)});
  // More than 256 species: the 16-bit pool, counted with stamps.
  out.push_back({"many_species", spread(std::vector<std::int64_t>(60, 60), 400, {20, 30}, 3)});
  // Few individuals per species and sample: a byte per species, counted with stamps.
  out.push_back({"byte_pool_stamps", spread(std::vector<std::int64_t>(200, 3), 200, {50, 100}, 4)});
  return out;
}

// The fast permutation against the literal one on the same engine: every row equal, over
// enough placements that the engine's buffer is refilled many times, the pools carried
// from one placement to the next and put back in the middle.
TEST(Permutation, GivesTheLiteralShufflesRows) {
  for (const Shape& shape : shapes()) {
    SCOPED_TRACE(shape.name);
    FastSampler sampler(shape.data, Strategy::permutation);
    LiteralPermutation literal(shape.data);
    Engine fast_engine = chunk_engine(23, 4);
    Engine literal_engine = chunk_engine(23, 4);
    RichnessRow row;
    const int placements = shape.data.totind > 20000 ? 12 : 150;
    for (int i = 0; i < placements; ++i) {
      if (i == placements / 2) {
        sampler.restart();
        literal.restart();
      }
      sampler.place(fast_engine, row);
      const RichnessRow expected = literal.place(literal_engine);
      ASSERT_EQ(row.siterich, expected.siterich) << "placement " << i;
      ASSERT_EQ(row.grouprich, expected.grouprich) << "placement " << i;
    }
    // Both engines used the same outputs.
    EXPECT_EQ(fast_engine(), literal_engine());
  }
}

}  // namespace
}  // namespace richnull::sampling
