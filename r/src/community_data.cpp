#include "community_data.h"

#include <cstddef>
#include <stdexcept>

#include "data/limits.h"
#include "data/run_error.h"

namespace richnull::r {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

}  // namespace

DataSet community_data(const int* counts, std::int32_t sites, const std::vector<std::string>& species,
                       const std::vector<std::int32_t>& group_sizes) {
  using Problem = RunError::Problem;
  const auto species_count = static_cast<std::int32_t>(species.size());
  // The limits of the data file reader: the same table gives the same answer either way.
  if (sites > max_samples) {
    throw RunError(Problem::sample_count, "comm has " + std::to_string(sites) + " sites (rows); at most " +
                                              std::to_string(max_samples) + " can be placed");
  }
  if (species_count > max_species) {
    throw RunError(Problem::species_abundance, "comm has " + std::to_string(species_count) +
                                                   " species (columns); at most " + std::to_string(max_species) +
                                                   " can be placed");
  }

  std::vector<std::int64_t> site_totals(at(sites), 0);
  std::vector<std::int64_t> species_totals(at(species_count), 0);
  std::int64_t total = 0;
  for (std::int32_t s = 0; s < species_count; ++s) {
    for (std::int32_t j = 0; j < sites; ++j) {
      const int count = counts[at(j) + at(sites) * at(s)];
      if (count < 0) throw std::invalid_argument("negative count in a community table");
      site_totals[at(j)] += count;
      species_totals[at(s)] += count;
      total += count;
    }
  }
  // Below this bound every site and species total fits the data set's counts.
  if (total > max_individuals) {
    throw RunError(Problem::too_many_individuals, "comm holds " + std::to_string(total) + " individuals; at most " +
                                                      std::to_string(max_individuals) + " can be placed");
  }

  DataSet data;
  data.actsites = sites;
  for (const std::int64_t size : site_totals) data.tmpfill.push_back(static_cast<std::int32_t>(size));
  data.totind2 = total;
  data.groups = static_cast<std::int32_t>(group_sizes.size());
  data.sitegroup = group_sizes;
  data.actspp = species_count;
  for (std::int32_t s = 0; s < species_count; ++s) {
    data.name.push_back(SppArray{species[at(s)]});
    data.abund.push_back(static_cast<std::int32_t>(species_totals[at(s)]));
  }
  data.totind = total;
  return data;
}

}  // namespace richnull::r
