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
  const auto species_count = static_cast<std::int32_t>(species.size());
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
  // Sites and species are within 32 bits as R's dimensions are; the individuals are
  // richnull-batch's limit.
  if (total > batch_limits.individuals) {
    throw RunError(RunError::Problem::too_many_individuals, "comm holds " + std::to_string(total) +
                                                                " individuals; at most " +
                                                                std::to_string(batch_limits.individuals) +
                                                                " can be placed");
  }

  DataSet data;
  data.actsites = sites;
  for (const std::int64_t size : site_totals) data.tmpfill.push_back(size);
  data.totind2 = total;
  data.groups = static_cast<std::int32_t>(group_sizes.size());
  data.sitegroup = group_sizes;
  data.actspp = species_count;
  for (std::int32_t s = 0; s < species_count; ++s) {
    data.name.push_back(SppArray{species[at(s)]});
    data.abund.push_back(species_totals[at(s)]);
  }
  data.totind = total;
  return data;
}

void check_classic_table(const DataSet& data) {
  const auto refuse = [](const std::string& what, std::int64_t has, std::int64_t most) {
    throw RunError(RunError::Problem::classic_limits,
                   "comm has " + std::to_string(has) + " " + what + "; the classic method places at most " +
                       std::to_string(most) + ", as richnull does: method = \"fast\" takes it");
  };
  if (data.actsites > interactive_limits.samples) refuse("sites (rows)", data.actsites, interactive_limits.samples);
  if (data.actspp > interactive_limits.species) refuse("species (columns)", data.actspp, interactive_limits.species);
  if (data.totind > interactive_limits.individuals) refuse("individuals", data.totind, interactive_limits.individuals);
}

}  // namespace richnull::r
