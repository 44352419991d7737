#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace richnull {

// Finds a name's index in a list of names that only grows at its end: a hash table of
// 32-bit indexes into the list itself (open addressing), so that each name is held once.
// A map from names to indexes would hold every name a second time, at some 60 bytes a
// name: on a table of 16S taxa, more than its cells.
class NameSlots {
 public:
  // The list indexed, which must outlive the slots.
  explicit NameSlots(const std::vector<std::string>& names) : names_(&names) {}

  // The index of the name in the list, or -1.
  std::int32_t find(std::string_view name) const;
  // Indexes the list's last name, which the list did not hold before.
  void add_last();
  // Room for this many names in all.
  void reserve(std::size_t names);

 private:
  void rehash(std::size_t slots);
  std::size_t first_slot(std::string_view name) const {
    return std::hash<std::string_view>{}(name) & (slots_.size() - 1);
  }

  const std::vector<std::string>* names_;
  std::vector<std::int32_t> slots_;  // -1: empty; a power of two long, at most 3/4 full
  std::size_t used_ = 0;
};

}  // namespace richnull
