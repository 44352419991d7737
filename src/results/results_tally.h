#pragma once

#include <cstdint>
#include <vector>

namespace richnull {

// How many iterations gave each richness, per column. Richness is bounded by the number
// of species, so the tally stays small however many iterations a run has.
class ResultsTally {
 public:
  explicit ResultsTally(std::size_t columns) : histograms_(columns) {}

  void add(const std::vector<std::int32_t>& row);

  std::uint64_t rows() const { return rows_; }
  std::size_t columns() const { return histograms_.size(); }
  // histogram(c)[v]: the iterations in which column c had richness v.
  const std::vector<std::uint64_t>& histogram(std::size_t column) const { return histograms_[column]; }

 private:
  std::vector<std::vector<std::uint64_t>> histograms_;
  std::uint64_t rows_ = 0;
};

}  // namespace richnull
