/*
 * Refuses a data set that is beyond the interactive limits by throwing a RunError of kind
 * classic_limits, whose message gives the count, the limit and the fast method. Sites are checked
 * first, then species, then individuals, so only the first limit exceeded is reported.
 */
#include "classic_limits.h"

#include <cstdint>
#include <string>

#include "data/limits.h"
#include "data/run_error.h"

namespace richnull::r {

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
