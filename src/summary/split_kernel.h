#pragma once

#include <cstdint>
#include <vector>

namespace richnull::summary {

// Consecutive draw counts k handled together by the exact distribution: one block of the
// state, one vector loop over k.
inline constexpr std::int64_t kernel_lanes = 32;

// Below this a probability is treated as 0. A normal number, so that a flush-to-zero mode
// cannot turn a comparison with it into a comparison with 0.
inline constexpr double negligible = 1e-300;

// How k individuals drawn from the first `before + abundance` split between one species of
// that abundance and the species before it: x of its own with the hypergeometric chance
//   w(k, x) = C(abundance, x) C(before, k - x) / C(before + abundance, k).
// Filled for one block of kernel_lanes consecutive k at a time, for every x at which some
// k of the block reaches `negligible`. Each k's weights come from 1 at its mode by the
// ratios of neighbouring terms, outwards, and are then divided by their sum: no
// log-gamma, whose rounding would cap the accuracy near 1e-11, and nothing to underflow.
// One kernel serves species after species, keeping its tables' memory.
class SplitKernel {
 public:
  // Tables for one species and every k up to largest_k, which may not exceed
  // before + abundance.
  void prepare(std::int64_t abundance, std::int64_t before, std::int64_t largest_k);

  // The weights of k = first_k, ..., first_k + kernel_lanes - 1; those past largest_k get 0.
  void fill(std::int64_t first_k);

  std::int64_t abundance() const { return abundance_; }
  std::int64_t first_x() const { return first_x_; }
  std::int64_t last_x() const { return last_x_; }
  // kernel_lanes weights of one x from first_x() to last_x(), one per k of the block.
  const double* weights(std::int64_t x) const { return weights_ + x * kernel_lanes; }

 private:
  std::int64_t abundance_ = 0;
  std::int64_t largest_k_ = 0;
  std::int64_t total_ = 0;
  // w(k, x + 1) / w(k, x) = up_own_[x] * up_before_[k - x], and
  // w(k, x) / w(k, x + 1) = down_own_[x] * down_before_[k - x]; the before tables are
  // shifted by kernel_lanes so that lanes past the support read 0, and are 0 wherever
  // C(before, k - x) is.
  std::vector<double> up_own_;
  std::vector<double> down_own_;
  std::vector<double> up_before_;
  std::vector<double> down_before_;
  // kernel_lanes per x, from x = 0, on a cache line boundary: the hot loop reads a row of
  // them for every x, and a read across two lines costs two.
  std::vector<double> weight_store_;
  double* weights_ = nullptr;
  std::int64_t first_x_ = 0;
  std::int64_t last_x_ = -1;
};

}  // namespace richnull::summary
