#pragma once

#include <cstdint>
#include <vector>

namespace richnull {

// The iterations of one column at each richness from first on: counts[i] at first + i.
struct RichnessHistogram {
  std::int32_t first = 0;
  std::vector<std::uint64_t> counts;

  bool operator==(const RichnessHistogram&) const = default;
};

// How many iterations gave each richness, per column. Richness is bounded by the number
// of species, so the tally stays small however many iterations a run has.
class ResultsTally {
 public:
  explicit ResultsTally(std::size_t columns) : histograms_(columns) {}

  void add(const std::vector<std::int32_t>& row);

  std::uint64_t rows() const { return rows_; }
  std::size_t columns() const { return histograms_.size(); }
  const RichnessHistogram& histogram(std::size_t column) const { return histograms_[column]; }

 private:
  std::vector<RichnessHistogram> histograms_;
  std::uint64_t rows_ = 0;
};

}  // namespace richnull
