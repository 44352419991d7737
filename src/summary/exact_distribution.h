#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "summary/support_pmf.h"

namespace richnull::summary {

// The most individuals the pass over draw counts takes: every product of two counts, as
// the kernel's mode takes them, stays within 64 bits.
inline constexpr std::int64_t max_pass_individuals = 2147483647;

// The exact null distribution of richness. A random placement gives every sample and
// group a uniformly random subset of its size of the N individuals; pmfs[i][r] is the
// chance that such a subset of sizes[i] individuals holds exactly r species, over the
// richness that such a subset can have.
struct RichnessDistributions {
  std::int64_t species = 0;         // species with individuals: the largest richness
  std::vector<std::int64_t> sizes;  // the distinct sizes asked for, ascending
  std::vector<SupportPmf> pmfs;     // one per size

  // The probabilities for one of sizes; throws std::out_of_range for any other size.
  const SupportPmf& pmf(std::int64_t size) const;
};

// All sizes come from one pass over the species, the most abundant first, whose state is
//   P(r of the first i species present | k of their N_i individuals drawn)
// for every k up to the largest size. A species of abundance a mixes each k's row over
// x, how many of the k are its own, with the hypergeometric weights
// C(a, x) C(N_i, k - x) / C(N_i + a, k); each term is positive, so double precision
// keeps about 14 digits of every probability without logarithms.
//
// A state is dropped once it cannot bring any requested probability up to 1e-300: its
// own probability, or that of its k for every requested size, is below that. So
// probabilities below about 1e-300 may underflow to 0.
//
// The work grows with the states kept (richness values times draw counts, for each
// species) times the spread of each species' weights, about min(a, k); the memory with
// the states kept. Species of abundance 0 are never present and take no part.
//
// Throws std::invalid_argument for a negative abundance, for more than
// max_pass_individuals individuals, or for a size below 0 or above the number of
// individuals.
//
// progress, when given, hears (steps done, steps in all, what a step is) as the work goes
// on, so that a caller can show how far it has come.
using ExactProgress = std::function<void(std::int64_t done, std::int64_t total, const char* unit)>;
RichnessDistributions pass_distributions(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes,
                                         const ExactProgress& progress = {});

// How long the exact distributions of sizes take, in seconds on one core, by the method
// exact_distributions() chooses for them: a rough figure (within a factor of about 3 on
// the log-normal communities it was fitted on) for telling users what a run will cost.
struct ExactCost {
  bool by_pass = false;
  double seconds = 0.0;
};
ExactCost exact_cost(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes);
// Likewise for the middles alone of the distributions of sizes (tilted_centre()), as the
// curve takes them: the one range of a size's several.
double curve_seconds(const std::vector<std::int64_t>& abund, const std::vector<std::int64_t>& sizes);

// The distributions for every size: by the pass where exact_cost() says it is the
// cheaper, exact up to double rounding; otherwise by tilted_distributions() for groups of
// nearby sizes (nearby_sizes()), the groups shared out over `threads` threads, and a size
// whose bound came out above 1e-6 again by the pass where that takes at most a minute. The
// choice, the groups and the values do not depend on the number of threads. progress
// hears from the thread that called, only.
RichnessDistributions exact_distributions(const std::vector<std::int64_t>& abund,
                                          const std::vector<std::int64_t>& sizes, const ExactProgress& progress = {},
                                          int threads = 1);

}  // namespace richnull::summary
