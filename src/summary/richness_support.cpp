/*
 * Finds the richness range that any subset of a given size can have in one community, and rejects
 * observed values outside it. Running totals of the species, sorted from most abundant down, give
 * the fewest species; the species count and the size cap the most; each column is checked against
 * its own size.
 */
#include "summary/richness_support.h"

#include <algorithm>
#include <functional>

#include "data/run_error.h"

namespace richnull::summary {

RichnessSupports::RichnessSupports(const std::vector<std::int64_t>& abund) {
  std::vector<std::int64_t> present;
  for (const std::int64_t a : abund) {
    if (a > 0) present.push_back(a);
  }
  // Descending order makes held_[i] the most individuals any i + 1 species can hold; e.g.
  // abundances {0, 3, 5, 1} give held_ {5, 8, 9}.
  std::sort(present.begin(), present.end(), std::greater<>());
  std::int64_t sum = 0;
  for (const std::int64_t a : present) held_.push_back(sum += a);
}

RichnessSupport RichnessSupports::of(std::int64_t size) const {
  if (size <= 0) return {};
  const auto species = static_cast<std::int64_t>(held_.size());
  // This finds the first count of top species that holds at least size individuals: size 6 with
  // held_ {5, 8, 9} finds 8, so 2 species. A size above the total finds the end and is capped to
  // the species count.
  const auto enough = std::lower_bound(held_.begin(), held_.end(), size);
  return {std::min<std::int64_t>(enough - held_.begin() + 1, species), std::min(species, size)};
}

void check_observed_support(const std::vector<std::int64_t>& abund, const std::vector<RichnessColumn>& columns,
                            const std::vector<std::int32_t>& observed, const std::string& source) {
  const RichnessSupports supports(abund);
  // Only as many columns are checked as both vectors cover.
  for (std::size_t c = 0; c < columns.size() && c < observed.size(); ++c) {
    const RichnessSupport support = supports.of(columns[c].size);
    if (observed[c] >= support.fewest && observed[c] <= support.most) continue;
    const RichnessColumn& column = columns[c];
    std::string message = source + ": column ";
    message += column.label.empty() ? column.name : "\"" + column.label + "\" (" + column.name + ")";
    message += " has an observed richness of " + std::to_string(observed[c]);
    message += ", which no subset of its " + std::to_string(column.size) + " individuals can have: they hold ";
    message += support.fewest == support.most
                   ? std::to_string(support.fewest)
                   : "from " + std::to_string(support.fewest) + " to " + std::to_string(support.most);
    message += " species; is it the observed richness of this data set, in its column order?";
    throw RunError(RunError::Problem::input_file, message);
  }
}

}  // namespace richnull::summary
