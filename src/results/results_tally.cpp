#include "results/results_tally.h"

#include <algorithm>
#include <stdexcept>

namespace richnull {

void ResultsTally::add(const std::vector<std::int32_t>& row) {
  if (row.size() != histograms_.size()) throw std::invalid_argument("row and tally differ in columns");
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (row[c] < 0) throw std::invalid_argument("negative richness");
    const std::int32_t value = row[c];
    RichnessHistogram& column = histograms_[c];
    std::vector<std::uint64_t>& counts = column.counts;
    if (counts.empty()) {
      column.first = value;
    } else if (value < column.first) {
      // Room below by at least half the span again, so that a column met high first
      // does not shift its counts at every new low.
      const std::int32_t wanted =
          std::max<std::int32_t>(column.first - value, static_cast<std::int32_t>(counts.size() / 2));
      const std::int32_t room = std::min(column.first, wanted);
      counts.insert(counts.begin(), static_cast<std::size_t>(room), 0);
      column.first -= room;
    }
    const auto slot = static_cast<std::size_t>(value - column.first);
    if (counts.size() <= slot) counts.resize(slot + 1, 0);
    ++counts[slot];
  }
  ++rows_;
}

}  // namespace richnull
