#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace richnull::summary {

// The most individuals the exact distribution takes: every product of two counts, as the
// kernel's mode takes them, stays within 64 bits.
inline constexpr std::int64_t max_exact_individuals = 2147483647;

// The exact null distribution of richness. A random placement gives every sample and
// group a uniformly random subset of its size of the N individuals; pmfs[i][r] is the
// chance that such a subset of sizes[i] individuals holds exactly r species, for r from 0
// to the number of species with individuals.
struct RichnessDistributions {
  std::int32_t species = 0;               // species with individuals: the largest richness
  std::vector<std::int64_t> sizes;        // the distinct sizes asked for, ascending
  std::vector<std::vector<double>> pmfs;  // species + 1 probabilities per size

  // The probabilities for one of sizes; throws std::out_of_range for any other size.
  const std::vector<double>& pmf(std::int64_t size) const;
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
// max_exact_individuals individuals, or for a size below 0 or above the number of
// individuals.
//
// progress, when given, hears (species added, species in all) after every species, so
// that a caller can show how far a long pass has come.
using PassProgress = std::function<void(std::int64_t done, std::int64_t total)>;
RichnessDistributions exact_distributions(const std::vector<std::int64_t>& abund,
                                          const std::vector<std::int64_t>& sizes, const PassProgress& progress = {});

}  // namespace richnull::summary
