/*
 * Builds the engine's DataSet from margins that R hands over as doubles. Each site size and
 * species abundance is converted to a 64-bit count and added to its running total. The result is
 * refused when its individuals exceed the batch limit. A second check refuses tables beyond the
 * interactive limits that the classic method keeps.
 */
#include "community_data.h"

#include <cstddef>

#include "data/limits.h"
#include "data/run_error.h"

namespace richnull::r {

DataSet community_data(const std::vector<double>& site_sizes, const std::vector<double>& abund,
                       const std::vector<std::string>& species, const std::vector<std::int32_t>& group_sizes) {
  DataSet data;
  data.actsites = static_cast<std::int32_t>(site_sizes.size());
  for (const double size : site_sizes) {
    // The cast drops any fraction, so 3.0 becomes 3. totind2 is the sum of the converted site
    // sizes, and it is not compared with totind here.
    data.tmpfill.push_back(static_cast<std::int64_t>(size));
    data.totind2 += data.tmpfill.back();
  }
  data.groups = static_cast<std::int32_t>(group_sizes.size());
  data.sitegroup = group_sizes;
  data.actspp = static_cast<std::int32_t>(abund.size());
  for (std::size_t s = 0; s < abund.size(); ++s) {
    // Species names pair with abundances by index, so species[s] names abund[s].
    data.name.push_back(SppArray{species[s]});
    data.abund.push_back(static_cast<std::int64_t>(abund[s]));
    data.totind += data.abund.back();
  }
  // Sites and species are within 32 bits as R's dimensions are; the individuals are
  // richnull-batch's limit.
  if (data.totind > batch_limits.individuals) {
    // Only the species total is held against the batch limit. A total of exactly
    // batch_limits.individuals is still accepted.
    throw RunError(RunError::Problem::too_many_individuals, "comm holds " + std::to_string(data.totind) +
                                                                " individuals; at most " +
                                                                std::to_string(batch_limits.individuals) +
                                                                " can be placed");
  }
  return data;
}

// Each check compares against interactive_limits, and the lambda always throws, so the first limit
// exceeded is the only one named.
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
