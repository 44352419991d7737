/*
 * Keeps the open-addressing lookup. Each name hashes to a first slot and then probes forward one
 * slot at a time, wrapping through the mask, until it finds its index or an empty slot. Rehashing
 * reinserts the first used_ names of the list.
 */
#include "tables/name_slots.h"

#include <algorithm>

namespace richnull {

namespace {

constexpr std::size_t fewest_slots = 16;

}  // namespace

std::int32_t NameSlots::find(std::string_view name) const {
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t k = first_slot(name);; k = (k + 1) & mask) {
    const std::int32_t i = slots_[k];
    if (i < 0) return -1;
    if ((*names_)[static_cast<std::size_t>(i)] == name) return i;
  }
}

void NameSlots::add_last() {
  // The table grows before it inserts, so it is never more than 3/4 full. With 16 slots and 12
  // used, a 13th name gives 4 × 13 = 52 > 3 × 16 = 48, so the table doubles to 32 slots.
  if (4 * (used_ + 1) > 3 * slots_.size()) rehash(std::max(fewest_slots, 2 * slots_.size()));
  const std::size_t last = names_->size() - 1;
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = first_slot((*names_)[last]);
  while (slots_[k] >= 0) k = (k + 1) & mask;
  slots_[k] = static_cast<std::int32_t>(last);
  ++used_;
}

void NameSlots::reserve(std::size_t names) {
  std::size_t slots = fewest_slots;
  while (3 * slots < 4 * names) slots *= 2;
  if (slots > slots_.size()) rehash(slots);
}

void NameSlots::rehash(std::size_t slots) {
  slots_.assign(slots, -1);
  const std::size_t mask = slots - 1;
  for (std::size_t i = 0; i < used_; ++i) {
    std::size_t k = first_slot((*names_)[i]);
    while (slots_[k] >= 0) k = (k + 1) & mask;
    slots_[k] = static_cast<std::int32_t>(i);
  }
}

}  // namespace richnull
