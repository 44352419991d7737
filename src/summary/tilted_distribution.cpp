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
// Values are sought down to this share of the mode, below 1e-300 of the total.
constexpr double log_floor = -705.0;     // about log(1e-306)
constexpr double log_smallest = -690.7;  // about log(1e-300)
// A range's values are kept where their bound is below this; others get a range of
// their own, at most most_extra_ranges of them, each r at most three with more nodes.
constexpr double wanted_error = 1e-7;
constexpr int most_extra_ranges = 64;
constexpr std::array more_nodes{1.0, 4.0, 16.0};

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
// ascending order; the others, the most abundant, are taken as present. A species of
// abundance a is missed by a subset of size m with chance C(N - a, m) / C(N, m) <=
// (1 - m / N)^a: below 1e-312 / species it is certain, at this size and every larger one.
UncertainSpecies uncertain_species(const std::vector<std::int64_t>& sorted, std::int64_t total, std::int64_t size) {
  const double log1m_p0 = std::log1p(-static_cast<double>(size) / static_cast<double>(total));
  const double log_certain = std::log(1e-312) - std::log(static_cast<double>(sorted.size()));
  UncertainSpecies species;
  for (const std::int64_t a : sorted) {
    if (static_cast<double>(a) * log1m_p0 < log_certain) {
      ++species.certain_species;
      species.certain_individuals += a;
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

// The sum of the chances, at most (1 - m / N)^a each, that a subset of size m misses one
// of the `certain` most abundant species.
double certain_miss(const std::vector<std::int64_t>& sorted, std::int64_t certain, std::int64_t total,
                    std::int64_t size) {
  const double log1m_p0 = std::log1p(-static_cast<double>(size) / static_cast<double>(total));
  double miss = 0.0;
  for (std::size_t i = sorted.size() - at(certain); i < sorted.size(); ++i) {
    miss += std::exp(std::max(static_cast<double>(sorted[i]) * log1m_p0, -745.0));
  }
  return miss;
}

// One size of a group, with the bounds of its uncertain species' richness.
struct OpenSize {
  std::int64_t size = 0;
  std::int64_t lowest = 0;
  std::int64_t highest = 0;
  double certain_error = 0.0;
};

// The ranges of a group of nearby sizes, from the middle outwards and then, size by size,
// where a bound is still wide. The group's tilts are those of the middle of its sizes.
class RangeSearch {
 public:
  RangeSearch(const UncertainSpecies& species, std::int64_t total, const std::vector<OpenSize>& sizes)
      : species_(species), total_(total), sizes_(sizes), ranges_(species, total, size_list(sizes)) {
    centre_size_ = 0.5 * static_cast<double>(sizes.front().size + sizes.back().size);
    lowest_ = sizes.front().lowest;
    highest_ = sizes.front().highest;
    for (const OpenSize& open : sizes) {
      lowest_ = std::min(lowest_, open.lowest);
      highest_ = std::max(highest_, open.highest);
      BestValues best;
      best.first = open.lowest;
      best.log_value.assign(at(open.highest - open.lowest + 1), -infinity);
      best.error.assign(at(open.highest - open.lowest + 1), infinity);
      best_.push_back(std::move(best));
    }
  }

  // The range at the tilt without any in richness, then outwards in both directions, a
  // range at a time, until every size's values fall below its floor.
  void walk_outwards() {
    const Tilt centre = tilt_at(species_, 0.0, centre_log_odds());
    const std::vector<RangeValues> middle = ranges_.range(centre);
    merge(middle);
    taken_.push_back(centre);
    for (const double direction : {1.0, -1.0}) walk(centre, middle, direction);
  }

  // The range at the tilt without any in richness alone.
  void take_centre() {
    const Tilt centre = tilt_at(species_, 0.0, centre_log_odds());
    merge(ranges_.range(centre));
    taken_.push_back(centre);
  }

  // For each size, any value above the floor whose bound is still too wide, or that no
  // range gave next to one well above it, gets a range of its own size centred on it,
  // then ones with more nodes.
  void narrow_wide_bounds() {
    for (std::size_t z = 0; z < sizes_.size(); ++z) {
      const OpenSize& open = sizes_[z];
      const TiltedRanges own(species_, total_, {open.size});
      std::vector<int> tries(best_[z].error.size(), 0);
      for (int extra = 0; extra < most_extra_ranges; ++extra) {
        const std::int64_t worst = widest_bound(best_[z], tries);
        if (worst < 0) break;
        const double target =
            std::clamp(static_cast<double>(open.lowest + worst), static_cast<double>(open.lowest) + 0.25,
                       static_cast<double>(open.highest) - 0.25);
        const Tilt& nearest = *std::min_element(taken_.begin(), taken_.end(), [target](const Tilt& x, const Tilt& y) {
          return std::fabs(x.mean_r - target) < std::fabs(y.mean_r - target);
        });
        const Tilt tilt = saddle_point(species_, target, static_cast<double>(open.size), nearest);
        best_[z].merge(own.range(tilt, more_nodes.at(at(tries[at(worst)]))).front());
        taken_.push_back(tilt);
        ++tries[at(worst)];
      }
    }
  }

  const BestValues& best(std::size_t z) const { return best_[z]; }

 private:
  static std::vector<std::int64_t> size_list(const std::vector<OpenSize>& sizes) {
    std::vector<std::int64_t> list;
    for (const OpenSize& open : sizes) list.push_back(open.size);
    return list;
  }

  double centre_log_odds() const {
    return std::log(centre_size_) - std::log(static_cast<double>(total_) - centre_size_);
  }

  void merge(const std::vector<RangeValues>& values) {
    for (std::size_t z = 0; z < sizes_.size(); ++z) best_[z].merge(values[z]);
  }

  // The ranges from the centre towards direction. Each size has its own stretch of a
  // range's values with narrow bounds, shifted with the size: the next range goes where
  // the size whose narrow bounds reach least far would take up, by its stretch in the
  // last range that served it, from its last such value, so that the ranges tile every
  // size's support with little overlap.
  void walk(const Tilt& centre, const std::vector<RangeValues>& middle, double direction) {
    const std::size_t count = sizes_.size();
    const auto step = static_cast<std::int64_t>(direction);
    std::vector<Stretch> last(count);       // per size, its stretch in the last range serving it
    std::vector<std::int64_t> edge(count);  // its last richness of narrow bounds from the centre on
    std::vector<bool> going(count, false);
    const auto follow = [&](const Tilt& tilt, const std::vector<RangeValues>& values, std::size_t z) {
      const Stretch stretch = longest_stretch(values[z], tilt.mean_r);
      if (stretch.length() > 0) last[z] = stretch;
      const OpenSize& open = sizes_[z];
      const BestValues& best = best_[z];
      const auto narrow = [&](std::int64_t r) {
        return r >= open.lowest && r <= open.highest && best.error[at(r - open.lowest)] <= wanted_error;
      };
      while (narrow(edge[z] + step)) edge[z] += step;
      const std::int64_t end = direction > 0 ? open.highest : open.lowest;
      going[z] = edge[z] != end && values[z].log_estimate - middle[z].log_estimate >= log_floor;
    };
    for (std::size_t z = 0; z < count; ++z) {
      const Stretch stretch = longest_stretch(middle[z], centre.mean_r);
      if (stretch.length() == 0) continue;
      edge[z] = std::clamp(static_cast<std::int64_t>(std::llround(centre.mean_r)), stretch.first, stretch.last);
      follow(centre, middle, z);
    }
    Tilt last_tilt = centre;
    std::vector<int> stalled(count, 0);
    while (std::find(going.begin(), going.end(), true) != going.end()) {
      std::size_t behind = count;
      for (std::size_t z = 0; z < count; ++z) {
        if (going[z] && (behind == count || direction * static_cast<double>(edge[z] - edge[behind]) < 0.0)) behind = z;
      }
      // The stretch begins where its offset from the centre in the last range puts it, a
      // twentieth of it back (the next may serve a little less), and a quarter of it further
      // out for each range in a row that did not take this size on.
      const Stretch& stretch = last[behind];
      const auto length = static_cast<double>(stretch.length());
      const double start_offset = static_cast<double>(direction > 0 ? stretch.first : stretch.last) - stretch.centre;
      const double shift = static_cast<double>(stalled[behind]) * 0.25 * length - std::max(2.0, 0.05 * length);
      const double target = std::clamp(static_cast<double>(edge[behind]) - start_offset + direction * shift,
                                       static_cast<double>(lowest_) + 0.25, static_cast<double>(highest_) - 0.25);
      const Tilt tilt = saddle_point(species_, target, centre_size_, last_tilt);
      const std::vector<RangeValues> values = ranges_.range(tilt);
      merge(values);
      taken_.push_back(tilt);
      const std::int64_t before = edge[behind];
      for (std::size_t z = 0; z < count; ++z) {
        if (going[z]) follow(tilt, values, z);
      }
      // A size that the ranges no longer take on is left to ranges of its own.
      stalled[behind] = edge[behind] == before ? stalled[behind] + 1 : 0;
      if (stalled[behind] > 2) going[behind] = false;
      last_tilt = tilt;
    }
  }

  // The longest run of a range's values with bounds below wanted_error, and the mean
  // richness of the range's tilt.
  struct Stretch {
    std::int64_t first = 0;
    std::int64_t last = -1;
    double centre = 0.0;
    std::int64_t length() const { return last - first + 1; }
  };
  static Stretch longest_stretch(const RangeValues& values, double mean_r) {
    Stretch longest{0, -1, mean_r};
    std::int64_t run_first = -1;
    for (std::size_t i = 0; i <= values.error.size(); ++i) {
      const bool narrow = i < values.error.size() && values.error[i] <= wanted_error;
      const std::int64_t r = values.first + static_cast<std::int64_t>(i);
      if (narrow && run_first < 0) run_first = r;
      if (!narrow && run_first >= 0) {
        if (r - run_first > longest.length()) longest = {run_first, r - 1, mean_r};
        run_first = -1;
      }
    }
    return longest;
  }

  // The value above the floor, or next to one well above it, with the widest bound above
  // wanted_error that has not had all its tries; -1 for none.
  static std::int64_t widest_bound(const BestValues& best, const std::vector<int>& tries) {
    double log_peak = -infinity;
    for (const double v : best.log_value) log_peak = std::max(log_peak, v);
    std::int64_t first_seen = -1;
    std::int64_t last_seen = -1;
    for (std::size_t i = 0; i < best.log_value.size(); ++i) {
      if (best.log_value[i] - log_peak <= log_floor) continue;
      if (first_seen < 0) first_seen = static_cast<std::int64_t>(i);
      last_seen = static_cast<std::int64_t>(i);
    }
    const auto near_floor = [&](std::int64_t i) { return best.log_value[at(i)] - log_peak < log_floor + 60.0; };
    if (first_seen > 0 && !near_floor(first_seen)) --first_seen;
    if (last_seen >= 0 && at(last_seen + 1) < best.error.size() && !near_floor(last_seen)) ++last_seen;
    std::int64_t worst = -1;
    for (std::int64_t i = first_seen; i >= 0 && i <= last_seen; ++i) {
      if (tries[at(i)] >= static_cast<int>(more_nodes.size()) || !(best.error[at(i)] > wanted_error)) continue;
      if (worst < 0 || best.error[at(i)] > best.error[at(worst)]) worst = i;
    }
    return worst;
  }

  const UncertainSpecies& species_;
  std::int64_t total_;
  std::vector<OpenSize> sizes_;
  TiltedRanges ranges_;
  double centre_size_ = 0.0;
  std::int64_t lowest_ = 0;  // of every size
  std::int64_t highest_ = 0;
  std::vector<BestValues> best_;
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

// A group of sizes before its ranges: the species whose presence is uncertain at the
// smallest size that needs ranges (so at every size of the group), the sizes that need
// them, and the distributions of those that do not, which hold one richness only.
struct GroupSetup {
  std::int64_t total = 0;
  UncertainSpecies species;
  std::vector<OpenSize> open;
  std::vector<std::size_t> open_slot;  // of each open size in the group
  std::vector<SupportPmf> settled;     // per size of the group; empty where open
};

GroupSetup group_setup(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes) {
  PresentSpecies present = present_species(abund);
  GroupSetup setup;
  setup.total = present.individuals;
  check_subset_sizes(sizes, setup.total);
  std::vector<std::int64_t>& sorted = present.abundances;
  std::sort(sorted.begin(), sorted.end());
  const RichnessSupports supports(sorted);
  setup.settled.resize(sizes.size());
  std::vector<std::size_t> ranged;
  for (std::size_t z = 0; z < sizes.size(); ++z) {
    const std::int64_t size = sizes[z];
    const RichnessSupport support = supports.of(size);
    if (size == 0 || size == setup.total || support.fewest == support.most) {
      setup.settled[z] = {size == 0 ? 0 : support.most, {1.0}};
    } else {
      ranged.push_back(z);
    }
  }
  if (ranged.empty()) return setup;
  std::int64_t smallest = sizes[ranged.front()];
  for (const std::size_t z : ranged) smallest = std::min(smallest, sizes[z]);
  setup.species = uncertain_species(sorted, setup.total, smallest);
  const UncertainSpecies& species = setup.species;
  for (const std::size_t z : ranged) {
    const std::int64_t size = sizes[z];
    const RichnessSupport support = supports.of(size);
    OpenSize open;
    open.size = size;
    // Below 1e-300 a probability is not bounded relatively: the species taken as present
    // add at most their chance of being missed to any probability.
    open.certain_error = certain_miss(sorted, species.certain_species, setup.total, size) / 1e-300;
    open.lowest = std::max<std::int64_t>(support.fewest - species.certain_species, 0);
    open.highest = std::min(support.most - species.certain_species, species.species);
    if (species.species == 0 || open.lowest >= open.highest) {
      setup.settled[z] = {species.certain_species + open.lowest, {1.0}, open.certain_error};
      continue;
    }
    setup.open.push_back(open);
    setup.open_slot.push_back(z);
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

std::vector<SupportPmf> tilted_distributions(const std::vector<std::int64_t>& abund,
                                             const std::vector<std::int64_t>& sizes) {
  GroupSetup setup = group_setup(abund, sizes);
  if (setup.open.empty()) return setup.settled;
  RangeSearch search(setup.species, setup.total, setup.open);
  search.walk_outwards();
  search.narrow_wide_bounds();
  std::vector<SupportPmf> result = std::move(setup.settled);
  for (std::size_t z = 0; z < setup.open.size(); ++z) {
    result[setup.open_slot[z]] = normalised(search.best(z), setup.species.certain_species, setup.open[z].certain_error);
  }
  return result;
}

SupportPmf tilted_distribution(const std::vector<std::int64_t>& abund, std::int64_t size) {
  return tilted_distributions(abund, {size}).front();
}

CentreValues tilted_centre(const std::vector<std::int64_t>& abund, std::int64_t size) {
  const GroupSetup setup = group_setup(abund, {size});
  if (setup.open.empty()) return {setup.settled.front().first, setup.settled.front().values, 0.0};
  RangeSearch search(setup.species, setup.total, setup.open);
  search.take_centre();
  // The values around the mode that have a bound, as chances: the ranges' common
  // constant is the chance of the size under the tilt at p = size / total, whose series
  // and rounding add a part in 10^13.
  const BestValues& best = search.best(0);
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
    result.absolute_error += (best.error[i] + 1e-13) * value + setup.open.front().certain_error * 1e-300;
  }
  return result;
}

std::vector<std::vector<std::int64_t>> nearby_sizes(const std::vector<std::int64_t>& abund,
                                                    const std::vector<std::int64_t>& sizes, double spread) {
  PresentSpecies present = present_species(abund);
  std::sort(present.abundances.begin(), present.abundances.end());
  const auto total = static_cast<double>(present.individuals);
  // Every species, as if uncertain: the spread of the number drawn is all that is asked.
  const UncertainSpecies species = uncertain_species(present.abundances, present.individuals, 0);
  std::vector<std::vector<std::int64_t>> groups;
  double reach = -1.0;  // of the last group, beyond its first size
  for (const std::int64_t size : sizes) {
    const auto m = static_cast<double>(size);
    if (!groups.empty() && m - static_cast<double>(groups.back().front()) <= reach) {
      groups.back().push_back(size);
      continue;
    }
    groups.push_back({size});
    reach = size > 0 && m < total ? spread * tilt_at(species, 0.0, std::log(m) - std::log(total - m)).conditional_sd_t()
                                  : -1.0;
  }
  return groups;
}

}  // namespace richnull::summary
