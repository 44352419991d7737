#include "summary/tilted_distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "summary/present_species.h"
#include "summary/richness_support.h"
#include "summary/tilt.h"
#include "summary/tilted_range.h"

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

const double infinity = std::numeric_limits<double>::infinity();
// A range of r is taken where T given r lies within this many of its standard deviations
// of the size (the integrand then cancels at most about exp(-8)) and r within this many
// of its own of the range's centre (its values stay above about 1e-31 of the centre's).
constexpr double most_shift = 4.0;
constexpr double most_spread = 11.0;
// Values are sought down to this share of the mode, below 1e-300 of the total.
constexpr double log_floor = -705.0;     // about log(1e-306)
constexpr double log_smallest = -690.7;  // about log(1e-300)
// A range's values are kept where their bound is below this; others get a range of
// their own, at most most_extra_ranges of them, each r at most three with more nodes.
constexpr double wanted_error = 1e-7;
constexpr int most_extra_ranges = 64;
constexpr std::array more_nodes{1.0, 4.0, 16.0};

// Half the width of the range of r a tilt serves.
double range_half_width(const Tilt& tilt) {
  const double sd_r = std::sqrt(tilt.var_r);
  double width = most_spread * sd_r;
  if (tilt.cov_rt > 0.0) width = std::min(width, most_shift * tilt.var_r * tilt.conditional_sd_t() / tilt.cov_rt);
  return std::max(width, 1.0);
}

// Every r's best value over the ranges computed so far.
struct BestValues {
  std::int64_t first = 0;  // of the uncertain species' richness
  std::vector<double> log_value;
  std::vector<double> error;

  void merge(const RangeValues& range) {
    for (std::size_t i = 0; i < range.log_value.size(); ++i) {
      const std::int64_t r = range.first + static_cast<std::int64_t>(i);
      const auto slot = at(r - first);
      if (slot >= error.size()) continue;
      if (range.error[i] < error[slot]) {
        error[slot] = range.error[i];
        log_value[slot] = range.log_value[i];
      }
    }
  }
};

// The species of a subset size whose presence is uncertain, from the abundances in
// ascending order; the others are taken as present. A species of abundance a is missed by
// a subset of size m with chance C(N - a, m) / C(N, m) <= (1 - m / N)^a: below
// 1e-312 / species it is certain, and certain_miss sums the chances so neglected.
UncertainSpecies uncertain_species(const std::vector<std::int64_t>& sorted, std::int64_t total, std::int64_t size,
                                   double& certain_miss) {
  const double log1m_p0 = std::log1p(-static_cast<double>(size) / static_cast<double>(total));
  const double log_certain = std::log(1e-312) - std::log(static_cast<double>(sorted.size()));
  UncertainSpecies species;
  certain_miss = 0.0;
  for (const std::int64_t a : sorted) {
    const double log_miss = static_cast<double>(a) * log1m_p0;
    if (log_miss < log_certain) {
      ++species.certain_species;
      species.certain_individuals += a;
      certain_miss += std::exp(std::max(log_miss, -745.0));
      continue;
    }
    if (!species.abundance.empty() && species.abundance.back() == a) {
      ++species.count.back();
    } else {
      species.abundance.push_back(a);
      species.count.push_back(1);
    }
    ++species.species;
  }
  return species;
}

// The ranges of one size, from the middle outwards and then where a bound is still wide.
class RangeSearch {
 public:
  RangeSearch(const UncertainSpecies& species, std::int64_t total, std::int64_t size, std::int64_t lowest,
              std::int64_t highest)
      : species_(species),
        ranges_(species, total, size),
        size_(static_cast<double>(size)),
        lowest_(lowest),
        highest_(highest) {
    best_.first = lowest;
    best_.log_value.assign(at(highest - lowest + 1), -infinity);
    best_.error.assign(at(highest - lowest + 1), infinity);
  }

  // The range at the tilt without any in richness, then outwards in both directions, a
  // range at a time, until the values fall below the floor.
  void walk_outwards(double log_odds0) {
    const Tilt centre = tilt_at(species_, 0.0, log_odds0);
    const RangeValues middle = ranges_.range(centre);
    best_.merge(middle);
    taken_.push_back(centre);
    for (const double direction : {1.0, -1.0}) walk(centre, middle, direction);
  }

  // The range at the tilt without any in richness alone.
  void take_centre(double log_odds0) {
    const Tilt centre = tilt_at(species_, 0.0, log_odds0);
    best_.merge(ranges_.range(centre));
    taken_.push_back(centre);
  }

  // Any value above the floor whose bound is still too wide, or that no range gave next
  // to one well above it, gets a range centred on it, then ones with more nodes.
  void narrow_wide_bounds() {
    std::vector<int> tries(best_.error.size(), 0);
    for (int extra = 0; extra < most_extra_ranges; ++extra) {
      const std::int64_t worst = widest_bound(tries);
      if (worst < 0) break;
      const double target = std::clamp(static_cast<double>(lowest_ + worst), static_cast<double>(lowest_) + 0.25,
                                       static_cast<double>(highest_) - 0.25);
      const Tilt& nearest = *std::min_element(taken_.begin(), taken_.end(), [target](const Tilt& x, const Tilt& y) {
        return std::fabs(x.mean_r - target) < std::fabs(y.mean_r - target);
      });
      const Tilt tilt = saddle_point(species_, target, size_, nearest);
      best_.merge(ranges_.range(tilt, more_nodes.at(at(tries[at(worst)]))));
      taken_.push_back(tilt);
      ++tries[at(worst)];
    }
  }

  const BestValues& best() const { return best_; }

 private:
  void walk(const Tilt& centre, const RangeValues& middle, double direction) {
    Tilt last_tilt = centre;
    double reach = served_reach(middle, centre.mean_r, direction, range_half_width(centre));
    double reached = centre.mean_r + direction * reach;
    const auto beyond = [&] {
      return direction > 0 ? reached >= static_cast<double>(highest_) : reached <= static_cast<double>(lowest_);
    };
    while (!beyond()) {
      // The next range centred as far beyond what the ranges so far serve as the last one
      // served on either side of its centre, less a twentieth (the next may serve a little
      // less), so that the ranges tile the support.
      const double target = std::clamp(reached + direction * std::max(reach - std::max(2.0, 0.05 * reach), 1.0),
                                       static_cast<double>(lowest_) + 0.25, static_cast<double>(highest_) - 0.25);
      const Tilt tilt = saddle_point(species_, target, size_, last_tilt);
      const RangeValues values = ranges_.range(tilt);
      best_.merge(values);
      taken_.push_back(tilt);
      reach = served_reach(values, tilt.mean_r, direction, range_half_width(tilt));
      const double next = tilt.mean_r + direction * reach;
      reached = direction > 0 ? std::max(reached + 1.0, next) : std::min(reached - 1.0, next);
      last_tilt = tilt;
      if (values.log_estimate - middle.log_estimate < log_floor) break;
    }
  }

  // How far from the tilt's mean, towards direction, the range's values have bounds
  // below wanted_error without a break, within its half width; at least a quarter of that,
  // so that a range which serves little still moves the walk on (the values it leaves
  // with wide bounds get ranges of their own afterwards).
  static double served_reach(const RangeValues& values, double mean_r, double direction, double half_width) {
    const double least = std::max(0.25 * half_width, 1.0);
    const auto count = static_cast<std::int64_t>(values.error.size());
    if (count == 0) return least;
    std::int64_t i = std::clamp(static_cast<std::int64_t>(std::llround(mean_r)) - values.first, std::int64_t{0}, count - 1);
    if (!(values.error[at(i)] <= wanted_error)) return least;
    const std::int64_t step = direction > 0 ? 1 : -1;
    while (i + step >= 0 && i + step < count && values.error[at(i + step)] <= wanted_error) i += step;
    const double served = std::fabs(static_cast<double>(values.first + i) - mean_r);
    return std::clamp(served, least, std::max(half_width, least));
  }

  // The value above the floor, or next to one well above it, with the widest bound above
  // wanted_error that has not had all its tries; -1 for none.
  std::int64_t widest_bound(const std::vector<int>& tries) const {
    double log_peak = -infinity;
    for (const double v : best_.log_value) log_peak = std::max(log_peak, v);
    std::int64_t first_seen = -1;
    std::int64_t last_seen = -1;
    for (std::size_t i = 0; i < best_.log_value.size(); ++i) {
      if (best_.log_value[i] - log_peak <= log_floor) continue;
      if (first_seen < 0) first_seen = static_cast<std::int64_t>(i);
      last_seen = static_cast<std::int64_t>(i);
    }
    const auto near_floor = [&](std::int64_t i) { return best_.log_value[at(i)] - log_peak < log_floor + 60.0; };
    if (first_seen > 0 && !near_floor(first_seen)) --first_seen;
    if (last_seen >= 0 && at(last_seen + 1) < best_.error.size() && !near_floor(last_seen)) ++last_seen;
    std::int64_t worst = -1;
    for (std::int64_t i = first_seen; i >= 0 && i <= last_seen; ++i) {
      if (tries[at(i)] >= static_cast<int>(more_nodes.size()) || !(best_.error[at(i)] > wanted_error)) continue;
      if (worst < 0 || best_.error[at(i)] > best_.error[at(worst)]) worst = i;
    }
    return worst;
  }

  const UncertainSpecies& species_;
  TiltedRanges ranges_;
  double size_;
  std::int64_t lowest_;
  std::int64_t highest_;
  BestValues best_;
  std::vector<Tilt> taken_;  // every tilt taken, as starting points for later saddle points
};

// The values scaled to total 1, from the first to the last above the floor, with their
// bound: the sum of positive terms errs by at most their largest bound, so scaling at
// most doubles it; values below 1e-300 are bounded absolutely, by certain_error.
SupportPmf normalised(const BestValues& best, std::int64_t certain_species, double certain_error) {
  double log_total = -infinity;
  for (const double v : best.log_value) log_total = log_add(log_total, v);
  double largest_error = 0.0;
  std::int64_t first_kept = -1;
  std::int64_t last_kept = -1;
  for (std::size_t i = 0; i < best.log_value.size(); ++i) {
    if (best.log_value[i] - log_total < log_floor) continue;
    if (first_kept < 0) first_kept = static_cast<std::int64_t>(i);
    last_kept = static_cast<std::int64_t>(i);
    if (best.log_value[i] - log_total >= log_smallest) largest_error = std::max(largest_error, best.error[i]);
  }
  SupportPmf result;
  result.first = certain_species + best.first + first_kept;
  for (std::int64_t i = first_kept; i <= last_kept; ++i) {
    const double log_p = best.log_value[at(i)] - log_total;
    result.values.push_back(log_p < log_floor ? 0.0 : std::exp(log_p));
  }
  result.error_bound = 2.0 * largest_error + certain_error;
  return result;
}

// What every size shares before its ranges: the species in ascending abundance, the
// support, and those taken as present for certain.
struct SizeSetup {
  std::int64_t total = 0;
  RichnessSupport support;
  UncertainSpecies species;
  double certain_error = 0.0;
  std::int64_t lowest = 0;  // of the uncertain species' richness
  std::int64_t highest = 0;
  bool settled = false;  // one richness only: settled_pmf
  SupportPmf settled_pmf;
};

SizeSetup size_setup(const std::vector<std::int64_t>& abund, std::int64_t size) {
  PresentSpecies present = present_species(abund);
  SizeSetup setup;
  setup.total = present.individuals;
  check_subset_sizes({size}, setup.total);
  std::vector<std::int64_t>& sorted = present.abundances;
  std::sort(sorted.begin(), sorted.end());
  setup.support = RichnessSupports(sorted).of(size);
  if (size == 0 || size == setup.total || setup.support.fewest == setup.support.most) {
    setup.settled = true;
    setup.settled_pmf = {size == 0 ? 0 : setup.support.most, {1.0}};
    return setup;
  }
  double certain_miss = 0.0;
  setup.species = uncertain_species(sorted, setup.total, size, certain_miss);
  // Below 1e-300 a probability is not bounded relatively: the species taken as present
  // add at most certain_miss to any probability.
  setup.certain_error = certain_miss / 1e-300;
  const UncertainSpecies& species = setup.species;
  setup.lowest = std::max<std::int64_t>(setup.support.fewest - species.certain_species, 0);
  setup.highest = std::min(setup.support.most - species.certain_species, species.species);
  if (species.species == 0 || setup.lowest >= setup.highest) {
    setup.settled = true;
    setup.settled_pmf = {species.certain_species + setup.lowest, {1.0}, setup.certain_error};
  }
  return setup;
}

// Stirling's remainder, log n! - (n log n - n + log(2 pi n) / 2), for n >= 1: from the
// log-gamma function for small n, and for larger n from its series, whose next term is
// below 1e-14 there.
double stirling_remainder(double n) {
  if (n < 16.0) return std::lgamma(n + 1.0) - (n * std::log(n) - n + 0.5 * std::log(2.0 * std::numbers::pi * n));
  const double r = 1.0 / n;
  const double r2 = r * r;
  return r * (1.0 / 12.0 - r2 * (1.0 / 360.0 - r2 * (1.0 / 1260.0 - r2 / 1680.0)));
}

// log P(T = size) for T binomial over total with chance size / total, in which the parts
// that grow with the numbers cancel exactly.
double log_chance_of_mean(std::int64_t total, std::int64_t size) {
  const auto n = static_cast<double>(total);
  const auto m = static_cast<double>(size);
  return -0.5 * std::log(2.0 * std::numbers::pi * m * (n - m) / n) + stirling_remainder(n) - stirling_remainder(m) -
         stirling_remainder(n - m);
}

}  // namespace

SupportPmf tilted_distribution(const std::vector<std::int64_t>& abund, std::int64_t size) {
  const SizeSetup setup = size_setup(abund, size);
  if (setup.settled) return setup.settled_pmf;
  RangeSearch search(setup.species, setup.total, size, setup.lowest, setup.highest);
  const auto m = static_cast<double>(size);
  search.walk_outwards(std::log(m) - std::log(static_cast<double>(setup.total - size)));
  search.narrow_wide_bounds();
  return normalised(search.best(), setup.species.certain_species, setup.certain_error);
}

CentreValues tilted_centre(const std::vector<std::int64_t>& abund, std::int64_t size) {
  const SizeSetup setup = size_setup(abund, size);
  if (setup.settled) return {setup.settled_pmf.first, setup.settled_pmf.values, 0.0};
  RangeSearch search(setup.species, setup.total, size, setup.lowest, setup.highest);
  const auto m = static_cast<double>(size);
  search.take_centre(std::log(m) - std::log(static_cast<double>(setup.total - size)));
  // The values around the mode that have a bound, as chances: the ranges' common
  // constant is the chance of the size under the tilt at p = size / total, whose series
  // and rounding add a part in 10^13.
  const BestValues& best = search.best();
  const double log_constant = log_chance_of_mean(setup.total, size);
  std::size_t peak = 0;
  for (std::size_t i = 0; i < best.log_value.size(); ++i) {
    if (best.log_value[i] > best.log_value[peak]) peak = i;
  }
  CentreValues result;
  result.first = setup.species.certain_species + best.first + static_cast<std::int64_t>(peak);
  result.absolute_error = 1.0;
  const auto bounded = [&](std::size_t i) { return best.error[i] < 0.5; };
  if (!bounded(peak)) return result;
  std::size_t first = peak;
  std::size_t last = peak;
  while (first > 0 && bounded(first - 1)) --first;
  while (last + 1 < best.log_value.size() && bounded(last + 1)) ++last;
  result.first = setup.species.certain_species + best.first + static_cast<std::int64_t>(first);
  result.absolute_error = 0.0;
  for (std::size_t i = first; i <= last; ++i) {
    const double value = std::exp(best.log_value[i] - log_constant);
    result.values.push_back(value);
    result.absolute_error += (best.error[i] + 1e-13) * value + setup.certain_error * 1e-300;
  }
  return result;
}

}  // namespace richnull::summary
