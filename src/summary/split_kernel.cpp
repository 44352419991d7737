#include "summary/split_kernel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "summary/vector_clones.h"

namespace richnull::summary {

namespace {

constexpr std::size_t lanes = kernel_lanes;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The loops below run across the lanes of a block, never across x within a lane, so that
// every weight comes from the same operations in the same order whatever the vector width;
// the clones only let a build for generic x86-64 use the wider units where it runs. The
// modes do not decrease across the lanes, so the lanes at the mode of x are consecutive and
// are set by a short scalar loop after the vector one.

// Weights from each lane's mode upwards, while any lane reaches `negligible`; a lane still
// below its mode holds 0, which the ratios keep. Returns the last x kept.
RICHNULL_VECTOR_CLONES std::int64_t sweep_up(double* weights, const std::int64_t* mode, std::int64_t lowest_mode,
                                             std::int64_t highest_mode, std::int64_t top, const double* up_own,
                                             const double* up_before) {
  std::array<double, lanes> value{};
  std::size_t at_mode = 0;  // the first lane whose mode is not below x
  for (std::int64_t x = lowest_mode; x <= top; ++x) {
    double* row = weights + at(x) * lanes;
    const double own = x > 0 ? up_own[x - 1] : 0.0;
    const double* before = up_before - x + 1;  // lane l: from C(before, k - x + 1) to C(before, k - x)
    int alive = 0;
    for (std::size_t l = 0; l < lanes; ++l) {
      value[l] = value[l] * own * before[l];
      row[l] = value[l];
      alive |= value[l] >= negligible;
    }
    for (; at_mode < lanes && mode[at_mode] == x; ++at_mode) {
      value[at_mode] = 1.0;
      row[at_mode] = 1.0;
      alive = 1;
    }
    if (x > highest_mode && alive == 0) return x - 1;
  }
  return top;
}

// Weights from each lane's mode downwards, while any lane reaches `negligible`, added to
// the rows from lowest_mode up that sweep_up has filled: each lane holds its weight there
// in one sweep and 0 in the other. Returns the first x kept.
RICHNULL_VECTOR_CLONES std::int64_t sweep_down(double* weights, const std::int64_t* mode, std::size_t valid,
                                               std::int64_t lowest_mode, std::int64_t highest_mode,
                                               const double* down_own, const double* down_before) {
  std::array<double, lanes> value{};
  std::size_t above = valid;  // the first lane whose mode is above x
  for (std::int64_t x = highest_mode - 1; x >= 0; --x) {
    for (; above > 0 && mode[above - 1] == x + 1; --above) value[above - 1] = 1.0;
    double* row = weights + at(x) * lanes;
    const double own = down_own[x];
    const double* before = down_before - x;
    if (x >= lowest_mode) {
      for (std::size_t l = 0; l < lanes; ++l) {
        value[l] = value[l] * own * before[l];
        row[l] += value[l];
      }
      continue;
    }
    int alive = 0;
    for (std::size_t l = 0; l < lanes; ++l) {
      value[l] = value[l] * own * before[l];
      row[l] = value[l];
      alive |= value[l] >= negligible;
    }
    if (alive == 0) return x + 1;
  }
  return 0;
}

RICHNULL_VECTOR_CLONES void normalise(double* weights, std::int64_t first_x, std::int64_t last_x) {
  std::array<double, lanes> sum{};
  for (std::int64_t x = first_x; x <= last_x; ++x) {
    const double* row = weights + at(x) * lanes;
    for (std::size_t l = 0; l < lanes; ++l) sum[l] += row[l];
  }
  std::array<double, lanes> scale{};
  for (std::size_t l = 0; l < lanes; ++l) scale[l] = sum[l] > 0.0 ? 1.0 / sum[l] : 0.0;
  for (std::int64_t x = first_x; x <= last_x; ++x) {
    double* row = weights + at(x) * lanes;
    for (std::size_t l = 0; l < lanes; ++l) row[l] *= scale[l];
  }
}

}  // namespace

void SplitKernel::prepare(std::int64_t abundance, std::int64_t before, std::int64_t largest_k) {
  abundance_ = abundance;
  largest_k_ = largest_k;
  total_ = before + abundance;
  up_own_.resize(at(abundance));
  down_own_.resize(at(abundance));
  for (std::int64_t x = 0; x < abundance; ++x) {
    up_own_[at(x)] = static_cast<double>(abundance - x) / static_cast<double>(x + 1);
    down_own_[at(x)] = static_cast<double>(x + 1) / static_cast<double>(abundance - x);
  }
  // Indexed by k - x + kernel_lanes, for k - x from -kernel_lanes to largest_k + kernel_lanes.
  up_before_.assign(at(largest_k + 2 * kernel_lanes + 1), 0.0);
  down_before_.assign(up_before_.size(), 0.0);
  const std::int64_t last_j = std::min(before, largest_k + kernel_lanes);
  for (std::int64_t j = 1; j <= last_j; ++j) {
    up_before_[at(j + kernel_lanes)] = static_cast<double>(j) / static_cast<double>(before - j + 1);
    down_before_[at(j + kernel_lanes)] = static_cast<double>(before - j + 1) / static_cast<double>(j);
  }
  constexpr std::size_t line = 64 / sizeof(double);
  const std::size_t needed = at(std::min(abundance, largest_k) + 1) * lanes + line;
  if (weight_store_.size() < needed) weight_store_.resize(needed);
  // The rows start on a cache line: the address decides how far into the store that is.
  const auto address =
      reinterpret_cast<std::uintptr_t>(weight_store_.data());  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
  weights_ = weight_store_.data() + (line - address / sizeof(double) % line) % line;
}

void SplitKernel::fill(std::int64_t first_k) {
  std::array<std::int64_t, lanes> mode{};
  const std::int64_t last_k = std::min(first_k + kernel_lanes - 1, largest_k_);
  const std::size_t valid = at(last_k - first_k + 1);
  for (std::size_t l = 0; l < lanes; ++l) {
    const std::int64_t k = first_k + static_cast<std::int64_t>(l);
    // The hypergeometric mode. Past largest_k a mode no x reaches leaves the lane at 0.
    mode[l] = l < valid ? (k + 1) * (abundance_ + 1) / (total_ + 2) : std::numeric_limits<std::int64_t>::max();
  }
  const std::int64_t lowest_mode = mode[0];
  const std::int64_t highest_mode = mode[valid - 1];
  const std::int64_t top = std::min(abundance_, last_k);
  const double* up_before = up_before_.data() + at(first_k + kernel_lanes);
  const double* down_before = down_before_.data() + at(first_k + kernel_lanes);
  last_x_ = sweep_up(weights_, mode.data(), lowest_mode, highest_mode, top, up_own_.data(), up_before);
  first_x_ = sweep_down(weights_, mode.data(), valid, lowest_mode, highest_mode, down_own_.data(), down_before);
  normalise(weights_, first_x_, last_x_);
}

}  // namespace richnull::summary
