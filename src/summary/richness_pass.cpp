#include "summary/richness_pass.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "summary/draw_windows.h"

namespace richnull::summary {

namespace {

constexpr std::size_t lanes = kernel_lanes;

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

std::int64_t block_of(std::int64_t k) { return k / kernel_lanes * kernel_lanes; }

// The hot loop, across the lanes of a block, so that each sum takes its terms in the same
// order, x ascending, whatever the vector width it is compiled for:
//   sums[l] += shifted[l - t] * weights[t * lanes + l]  for t from 0 to count - 1.
// Inlined into each clone of fill_block(), which then calls nothing per row.
[[gnu::always_inline]] inline void accumulate(double* __restrict sums, const double* __restrict shifted,
                                              const double* __restrict weights, std::int64_t count) {
  std::array<double, lanes> acc{};
  for (std::size_t l = 0; l < lanes; ++l) acc[l] = sums[l];
  for (std::int64_t t = 0; t < count; ++t) {
    const double* old = shifted - t;
    const double* w = weights + at(t) * lanes;
    for (std::size_t l = 0; l < lanes; ++l) acc[l] += old[l] * w[l];
  }
  for (std::size_t l = 0; l < lanes; ++l) sums[l] = acc[l];
}

}  // namespace

const RichnessPass::Row* RichnessPass::Segment::row(std::int64_t r) const {
  if (r < first_r || r >= first_r + static_cast<std::int64_t>(rows.size())) return nullptr;
  const Row& found = rows[at(r - first_r)];
  return found.last_k < found.first_k ? nullptr : &found;
}

RichnessPass::RichnessPass(std::vector<std::int64_t> sizes, std::int64_t total, std::int64_t species)
    : sizes_(std::move(sizes)), total_(total) {
  // Room for every richness at every k, up to a cap, taken at once: growing by steps would
  // copy the layers and touch fresh pages at each step, and pages never used cost nothing.
  constexpr std::int64_t cap = std::int64_t{1} << 26;
  const std::int64_t room = std::min(cap, (species + 1) * (sizes_.back() + 4 * kernel_lanes));
  old_.values.reserve(at(room));
  new_.values.reserve(at(room));
  // No species, nothing drawn: richness 0 for certain.
  old_.segments.push_back({0, kernel_lanes - 1, 0, {Row{0, kernel_lanes - 1, kernel_lanes}}});
  old_.values.assign(3 * lanes, 0.0);
  old_.values[lanes] = 1.0;
  old_.used = old_.values.size();
}

void RichnessPass::add(std::int64_t abundance) {
  const std::int64_t before = drawn_from_;
  drawn_from_ += abundance;
  const std::int64_t largest = std::min(sizes_.back(), drawn_from_);
  kernel_.prepare(abundance, before, largest);
  new_.segments.clear();
  new_.used = 0;
  for (const DrawWindow& window : draw_windows(sizes_, drawn_from_, total_)) {
    if (window.first > largest) break;
    const std::int64_t first_k = block_of(window.first);
    const std::int64_t last_k = block_of(std::min(window.last, largest)) + kernel_lanes - 1;
    if (!new_.segments.empty() && first_k <= new_.segments.back().last_k + 1) {
      new_.segments.back().last_k = std::max(new_.segments.back().last_k, last_k);
    } else {
      new_.segments.push_back({first_k, last_k, 0, {}});
    }
  }
  for (Segment& segment : new_.segments) {
    plan(segment, abundance);
    fill(segment);
    trim(segment);
  }
  std::swap(old_, new_);
}

// The rows a segment can hold: richness r where the species is absent (x = 0) and r was
// held at the same k, or present (x from 1 to its abundance) and r - 1 was held at k - x.
void RichnessPass::plan(Segment& segment, std::int64_t abundance) {
  std::int64_t first_r = std::numeric_limits<std::int64_t>::max();
  std::int64_t last_r = -1;
  for (const Segment& old : old_.segments) {
    first_r = std::min(first_r, old.first_r);
    last_r = std::max(last_r, old.first_r + static_cast<std::int64_t>(old.rows.size()));
  }
  segment.first_r = first_r;
  segment.rows.assign(at(last_r - first_r + 1), Row{std::numeric_limits<std::int64_t>::max(), -1, 0});
  const auto extend = [&](std::int64_t r, std::int64_t from_k, std::int64_t to_k) {
    from_k = std::max(from_k, segment.first_k);
    to_k = std::min(to_k, segment.last_k);
    if (from_k > to_k) return;
    Row& row = segment.rows[at(r - first_r)];
    row.first_k = std::min(row.first_k, block_of(from_k));
    row.last_k = std::max(row.last_k, block_of(to_k) + kernel_lanes - 1);
  };
  for (const Segment& old : old_.segments) {
    for (std::size_t t = 0; t < old.rows.size(); ++t) {
      const Row& row = old.rows[t];
      if (row.last_k < row.first_k) continue;
      const std::int64_t r = old.first_r + static_cast<std::int64_t>(t);
      extend(r, row.first_k, row.last_k);
      extend(r + 1, row.first_k + 1, row.last_k + abundance);
    }
  }
  while (!segment.rows.empty() && segment.rows.back().last_k < 0) segment.rows.pop_back();
  const auto empty =
      std::find_if(segment.rows.begin(), segment.rows.end(), [](const Row& row) { return row.last_k >= 0; });
  segment.first_r += empty - segment.rows.begin();
  segment.rows.erase(segment.rows.begin(), empty);

  // Storage, with the zeros on either side of each row; the rows themselves are all written
  // by fill().
  for (Row& row : segment.rows) {
    if (row.last_k < 0) continue;
    row.origin = static_cast<std::int64_t>(new_.used) + kernel_lanes - row.first_k;
    new_.used += at(row.last_k - row.first_k + 1) + 2 * lanes;
  }
  // Grown, never shrunk: fresh pages cost more than the zeros resize() writes.
  if (new_.values.size() < new_.used) new_.values.resize(new_.used);
  for (const Row& row : segment.rows) {
    if (row.last_k < 0) continue;
    std::fill_n(&new_.values[at(row.origin + row.first_k - kernel_lanes)], lanes, 0.0);
    std::fill_n(&new_.values[at(row.origin + row.last_k + 1)], lanes, 0.0);
  }
}

void RichnessPass::fill(const Segment& segment) {
  std::int64_t first_k = std::numeric_limits<std::int64_t>::max();
  std::int64_t last_k = -1;
  for (const Row& row : segment.rows) {
    if (row.last_k < 0) continue;
    first_k = std::min(first_k, row.first_k);
    last_k = std::max(last_k, row.last_k);
  }
  for (std::int64_t k = first_k; k <= last_k; k += kernel_lanes) {
    kernel_.fill(k);
    fill_block(segment, k);
  }
}

void RichnessPass::fill_block(const Segment& segment, std::int64_t first_k) {
  const std::int64_t last_k = first_k + kernel_lanes - 1;
  const std::int64_t first_x = kernel_.first_x();
  const std::int64_t last_x = kernel_.last_x();
  for (std::size_t t = 0; t < segment.rows.size(); ++t) {
    const Row& row = segment.rows[t];
    if (first_k < row.first_k || first_k > row.last_k) continue;
    const std::int64_t r = segment.first_r + static_cast<std::int64_t>(t);
    double* sums = &new_.values[at(row.origin + first_k)];
    std::fill_n(sums, lanes, 0.0);
    if (first_x == 0) {
      for (const Segment& old : old_.segments) {
        const Row* absent = old.row(r);
        if (absent != nullptr && absent->first_k <= first_k && first_k <= absent->last_k) {
          accumulate(sums, &old_.values[at(absent->origin + first_k)], kernel_.weights(0), 1);
        }
      }
    }
    // The old segments from the highest k down: x ascending.
    for (std::size_t i = old_.segments.size(); i-- > 0;) {
      const Segment& old = old_.segments[i];
      const Row* present = old.row(r - 1);
      if (present == nullptr) continue;
      const std::int64_t x_from = std::max({first_x, std::int64_t{1}, first_k - present->last_k});
      const std::int64_t x_to = std::min(last_x, last_k - present->first_k);
      if (x_from > x_to) continue;
      accumulate(sums, &old_.values[at(present->origin + first_k - x_from)], kernel_.weights(x_from),
                 x_to - x_from + 1);
    }
  }
}

// Drops the blocks at either end of each row whose every value is negligible, zeroing the
// dropped block next to what stays, since it becomes the row's padding.
void RichnessPass::trim(Segment& segment) {
  const auto negligible_block = [&](const Row& row, std::int64_t first_k) {
    const double* values = &new_.values[at(row.origin + first_k)];
    return std::none_of(values, values + lanes, [](double v) { return v >= negligible; });
  };
  for (Row& row : segment.rows) {
    if (row.last_k < 0) continue;
    const std::int64_t first_k = row.first_k;
    const std::int64_t last_k = row.last_k;
    while (row.first_k <= row.last_k && negligible_block(row, row.first_k)) row.first_k += kernel_lanes;
    while (row.last_k > row.first_k && negligible_block(row, row.last_k - kernel_lanes + 1)) row.last_k -= kernel_lanes;
    if (row.first_k > row.last_k) {
      row = Row{};
      continue;
    }
    if (row.first_k != first_k) std::fill_n(&new_.values[at(row.origin + row.first_k - kernel_lanes)], lanes, 0.0);
    if (row.last_k != last_k) std::fill_n(&new_.values[at(row.origin + row.last_k + 1)], lanes, 0.0);
  }
  while (!segment.rows.empty() && segment.rows.back().last_k < segment.rows.back().first_k) segment.rows.pop_back();
  const auto kept =
      std::find_if(segment.rows.begin(), segment.rows.end(), [](const Row& row) { return row.last_k >= row.first_k; });
  segment.first_r += kept - segment.rows.begin();
  segment.rows.erase(segment.rows.begin(), kept);
}

void RichnessPass::read(std::int64_t k, std::vector<double>& pmf) const {
  for (const Segment& segment : old_.segments) {
    for (std::size_t t = 0; t < segment.rows.size(); ++t) {
      const Row& row = segment.rows[t];
      if (row.first_k <= k && k <= row.last_k) {
        pmf[at(segment.first_r) + t] = old_.values[at(row.origin + k)];
      }
    }
  }
}

}  // namespace richnull::summary
