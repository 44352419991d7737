#include "results/results_tally.h"

#include <stdexcept>

namespace richnull {

void ResultsTally::add(const std::vector<std::int32_t>& row) {
  if (row.size() != histograms_.size()) throw std::invalid_argument("row and tally differ in columns");
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (row[c] < 0) throw std::invalid_argument("negative richness");
    const auto value = static_cast<std::size_t>(row[c]);
    std::vector<std::uint64_t>& counts = histograms_[c];
    if (counts.size() <= value) counts.resize(value + 1, 0);
    ++counts[value];
  }
  ++rows_;
}

}  // namespace richnull
