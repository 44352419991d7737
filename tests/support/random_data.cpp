/*
 * Builds data sets for tests, either from given sample sizes, abundances and group sizes, or at
 * random from a Shape. The random path spreads one total of individuals twice with spread, once
 * over the samples and once over the species. It then draws group sizes that use up a random
 * number of the samples and passes all three to make_dataset, which fills the derived counts and
 * throws when the two totals differ.
 */
#include "support/random_data.h"

#include <cmath>
#include <numeric>
#include <stdexcept>

namespace richnull::testing {

DataSet make_dataset(const std::vector<std::int64_t>& tmpfill, const std::vector<std::int64_t>& abund,
                     const std::vector<std::int32_t>& sitegroup) {
  DataSet d;
  d.actsites = static_cast<std::int32_t>(tmpfill.size());
  d.tmpfill = tmpfill;
  // totind2 is the total over samples and totind the total over species; for sizes {3, 0, 7} and
  // abundances {6, 4} both are 10, while abundances {6, 5} would throw below.
  d.totind2 = std::accumulate(tmpfill.begin(), tmpfill.end(), std::int64_t{0});
  d.groups = static_cast<std::int32_t>(sitegroup.size());
  d.sitegroup = sitegroup;
  d.actspp = static_cast<std::int32_t>(abund.size());
  // Species are named sp1, sp2 and so on in the order of abund.
  for (std::size_t i = 0; i < abund.size(); ++i) d.name.push_back({"sp" + std::to_string(i + 1)});
  d.abund = abund;
  d.totind = std::accumulate(abund.begin(), abund.end(), std::int64_t{0});
  if (d.totind != d.totind2) throw std::invalid_argument("sample sizes and abundances differ in total");
  return d;
}

namespace {

// Spreads total over n cells at random; with zeros allowed some cells stay empty,
// otherwise every cell gets at least one (total must then be at least n).
std::vector<std::int64_t> spread(std::mt19937& rng, std::int32_t total, std::int32_t n, bool zeros) {
  // Without zeros every cell is seeded with one individual, so only total - n are left to place;
  // total 10 over 3 cells starts at {1, 1, 1} with 7 to place.
  std::vector<std::int64_t> cells(static_cast<std::size_t>(n), zeros ? 0 : 1);
  std::int32_t left = zeros ? total : total - n;
  // Uneven weights, as in real data: a few common, many rare.
  std::vector<double> weights(cells.size());
  std::exponential_distribution<double> exponential(1.0);
  // Squaring exponential draws makes a few weights large and many small.
  for (double& w : weights) w = std::pow(exponential(rng), 2.0);
  if (zeros) {
    std::bernoulli_distribution empty(0.2);
    for (double& w : weights) {
      if (empty(rng)) w = 0;
    }
    // When every weight has been zeroed, the first cell gets weight 1 so that the draws still have
    // a cell to go to.
    if (std::accumulate(weights.begin(), weights.end(), 0.0) == 0) weights[0] = 1;
  }
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  for (; left > 0; --left) ++cells[pick(rng)];
  return cells;
}

}  // namespace

DataSet random_dataset(std::mt19937& rng, const Shape& shape) {
  const auto tmpfill = spread(rng, shape.individuals, shape.samples, shape.zeros);
  const auto abund = spread(rng, shape.individuals, shape.species, shape.zeros);
  std::vector<std::int32_t> sitegroup;
  if (shape.groups && shape.samples > 0) {
    // Groups cover a random number of leading samples, from 0 to all of them; any samples after
    // that belong to no group, and a draw of 0 leaves no groups at all.
    std::int32_t left = std::uniform_int_distribution<std::int32_t>(0, shape.samples)(rng);
    while (left > 0) {
      // Each group takes between 1 (or 0 when zeros are allowed) and all of the samples still
      // unassigned, so the group sizes add up to exactly the first draw.
      const std::int32_t size = std::uniform_int_distribution<std::int32_t>(shape.zeros ? 0 : 1, left)(rng);
      sitegroup.push_back(size);
      left -= size;
    }
  }
  return make_dataset(tmpfill, abund, sitegroup);
}

}  // namespace richnull::testing
