#include "summary/exact_distribution.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "summary/present_species.h"
#include "summary/richness_pass.h"
#include "summary/size_threads.h"
#include "summary/tilted_distribution.h"

namespace richnull::summary {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The relative error the tilted values promise, and how long the pass may take to keep
// that promise where they do not.
constexpr double promised_error = 1e-6;
constexpr double loose_pass_seconds = 60.0;
// How far apart, in standard deviations of the number drawn, the sizes that share their
// tilted ranges may lie. A group spanning s of them costs about 1 + s / 8 times one size
// (measured on a 2000 x 50000 table of 10^8 reads: a group of 60 sizes costs 2 sizes).
constexpr double size_spread = 8.0;
constexpr double cost_per_spread = 0.125;

// Seconds on one core, fitted on log-normal communities and real tables. The pass grows
// with the species, with the individuals (the window of draw counts and each species'
// split both grow as their square root) and with the largest size.
double pass_seconds(double species, double individuals, double largest) {
  const double reach = std::clamp(largest / (0.2 * individuals), 0.5, 5.0);
  return 0.25 * std::pow(species / 225.0, 1.4) * std::pow(individuals / 21495.0, 1.55) * reach;
}

// Each tilted size grows with the window of richness its recursion keeps, about 32
// standard deviations of R wide, times the states a run of equally abundant species
// touches in it (a single species two, a run of c at most c + 1), plus a share per state
// of the window for the saddle points and bounds of its ranges.
constexpr double tilted_seconds_per_step = 2.2e-8;
constexpr double tilted_seconds_per_state = 1e-4;
constexpr double tilted_seconds_per_size = 1e-3;
double tilted_seconds(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes) {
  std::vector<std::int64_t> sorted;
  double individuals = 0.0;
  for (const std::int64_t a : abund) {
    if (a <= 0) continue;
    sorted.push_back(a);
    individuals += static_cast<double>(a);
  }
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<double, double>> runs;  // abundance, species
  for (const std::int64_t a : sorted) {
    if (!runs.empty() && runs.back().first == static_cast<double>(a)) {
      runs.back().second += 1.0;
    } else {
      runs.emplace_back(static_cast<double>(a), 1.0);
    }
  }
  const double log_certain = std::log(1e-312) - std::log(std::max<double>(static_cast<double>(sorted.size()), 1.0));
  const auto size_seconds = [&](std::int64_t m) {
    const double log_miss = std::log1p(-static_cast<double>(m) / individuals);
    double uncertain = 0.0;
    double variance = 0.0;
    std::size_t uncertain_runs = 0;
    for (const auto& [a, count] : runs) {
      if (a * log_miss < log_certain) break;
      const double present = -std::expm1(a * log_miss);
      uncertain += count;
      variance += count * present * (1.0 - present);
      ++uncertain_runs;
    }
    const double window = std::min(32.0 * std::sqrt(variance) + 1.0, uncertain + 1.0);
    double touched = 0.0;
    for (std::size_t j = 0; j < uncertain_runs; ++j) touched += std::min(runs[j].second + 1.0, window);
    return tilted_seconds_per_step * window * touched + tilted_seconds_per_state * window;
  };
  std::vector<std::int64_t> open;
  for (const std::int64_t m : sizes) {
    if (m > 0 && static_cast<double>(m) < individuals) open.push_back(m);
  }
  double seconds = 0.0;
  for (const auto& group : nearby_sizes(abund, open, size_spread)) {
    const auto first = static_cast<double>(group.front());
    const double spread = static_cast<double>(group.back() - group.front()) /
                          std::sqrt(std::max(first * (1.0 - first / individuals), 1.0));
    seconds += size_seconds(group.front()) * (1.0 + cost_per_spread * std::min(spread, size_spread)) +
               tilted_seconds_per_size * static_cast<double>(group.size());
  }
  return seconds;
}

// The distinct sizes, ascending.
std::vector<std::int64_t> distinct(std::vector<std::int64_t> sizes) {
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes;
}

// Sizes whose tilted bound is above promised_error, by the pass where that takes no more
// than loose_pass_seconds; elsewhere they keep their values and their wider bound.
void redo_loose_sizes_by_pass(const std::vector<std::int64_t>& abund, RichnessDistributions& dists) {
  std::vector<std::int64_t> loose;
  for (std::size_t i = 0; i < dists.sizes.size(); ++i) {
    if (dists.pmfs[i].error_bound > promised_error) loose.push_back(dists.sizes[i]);
  }
  if (loose.empty()) return;
  double individuals = 0.0;
  for (const std::int64_t a : abund) individuals += static_cast<double>(a);
  if (individuals > static_cast<double>(max_pass_individuals) ||
      pass_seconds(static_cast<double>(dists.species), individuals, static_cast<double>(loose.back())) >
          loose_pass_seconds) {
    return;
  }
  const RichnessDistributions exact = pass_distributions(abund, loose);
  for (std::size_t i = 0; i < exact.sizes.size(); ++i) {
    const auto slot = std::lower_bound(dists.sizes.begin(), dists.sizes.end(), exact.sizes[i]) - dists.sizes.begin();
    dists.pmfs[static_cast<std::size_t>(slot)] = exact.pmfs[i];
  }
}

}  // namespace

ExactCost exact_cost(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes) {
  double individuals = 0.0;
  double species = 0.0;
  for (const std::int64_t a : abund) {
    individuals += static_cast<double>(std::max<std::int64_t>(a, 0));
    species += a > 0 ? 1.0 : 0.0;
  }
  const std::vector<std::int64_t> wanted = distinct(sizes);
  const double largest = wanted.empty() ? 0.0 : static_cast<double>(wanted.back());
  const double pass = pass_seconds(species, individuals, largest);
  const double tilted = tilted_seconds(abund, wanted);
  if (individuals <= static_cast<double>(max_pass_individuals) && pass <= tilted) return {true, pass};
  return {false, tilted};
}

double curve_seconds(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes) {
  constexpr double ranges_per_size = 6.0;
  return tilted_seconds(abund, distinct(sizes)) / ranges_per_size;
}

const SupportPmf& RichnessDistributions::pmf(std::int64_t size) const {
  const auto found = std::lower_bound(sizes.begin(), sizes.end(), size);
  if (found == sizes.end() || *found != size) {
    throw std::out_of_range("no exact distribution was computed for subsets of " + std::to_string(size));
  }
  return pmfs[at(found - sizes.begin())];
}

RichnessDistributions pass_distributions(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes,
                                         const ExactProgress& progress) {
  PresentSpecies species = present_species(abund);
  std::vector<std::int64_t>& present = species.abundances;
  const std::int64_t total = species.individuals;
  if (total > max_pass_individuals) {
    throw std::invalid_argument(std::to_string(total) + " individuals are too many for the exact distribution");
  }
  RichnessDistributions result;
  result.species = static_cast<std::int64_t>(present.size());
  result.sizes = distinct(sizes);
  check_subset_sizes(result.sizes, total);
  if (result.sizes.empty()) return result;

  // The abundant species first: their wide weights meet the few richness values of the
  // first steps, and the many rare species after them have narrow ones.
  std::sort(present.begin(), present.end(), std::greater<>());
  RichnessPass pass(result.sizes, total, result.species);
  std::int64_t added = 0;
  for (const std::int64_t a : present) {
    pass.add(a);
    if (progress) progress(++added, result.species, "species");
  }
  for (const std::int64_t n : result.sizes) {
    std::vector<double> pmf(at(result.species + 1), 0.0);
    pass.read(n, pmf);
    // Its support only: the richness values of probability 0 at either end are left out.
    const auto first = std::find_if(pmf.begin(), pmf.end(), [](double v) { return v > 0.0; });
    const auto end = std::find_if(pmf.rbegin(), pmf.rend(), [](double v) { return v > 0.0; }).base();
    result.pmfs.emplace_back(first - pmf.begin(), std::vector<double>(first, std::max(first, end)));
  }
  return result;
}

RichnessDistributions exact_distributions(const std::vector<std::int64_t>& abund,
                                          const std::vector<std::int64_t>& sizes, const ExactProgress& progress,
                                          int threads) {
  const PresentSpecies present = present_species(abund);
  if (exact_cost(abund, sizes).by_pass) return pass_distributions(abund, sizes, progress);
  RichnessDistributions result;
  result.species = static_cast<std::int64_t>(present.abundances.size());
  result.sizes = distinct(sizes);
  check_subset_sizes(result.sizes, present.individuals);
  result.pmfs.resize(result.sizes.size());
  // Nearby sizes share their recursions; the groups depend on the sizes alone, so every
  // size's values are the same whichever thread computes them. The largest sizes first,
  // which tend to cost the most.
  const std::vector<std::vector<std::int64_t>> groups = nearby_sizes(abund, result.sizes, size_spread);
  std::vector<std::size_t> group_start;
  std::size_t start = 0;
  for (const auto& group : groups) {
    group_start.push_back(start);
    start += group.size();
  }
  std::atomic<std::int64_t> done{0};
  share_out(groups.size(), threads, [&](std::size_t slot, bool caller) {
    std::vector<SupportPmf> pmfs = tilted_distributions(abund, groups[slot]);
    std::move(pmfs.begin(), pmfs.end(), result.pmfs.begin() + static_cast<std::ptrdiff_t>(group_start[slot]));
    done += static_cast<std::int64_t>(groups[slot].size());
    if (caller && progress) progress(done.load(), static_cast<std::int64_t>(result.sizes.size()), "sizes");
  });
  redo_loose_sizes_by_pass(abund, result);
  return result;
}

}  // namespace richnull::summary
