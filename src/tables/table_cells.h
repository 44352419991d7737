#pragma once

#include <cstddef>
#include <cstdint>

namespace richnull {

// One non-zero cell of a community table.
struct TableCell {
  std::int32_t sample = 0;
  std::int32_t species = 0;
  std::int64_t count = 0;
};

// The non-zero cells of a table, in one mapping of memory that grows in place (the system
// moves its pages, not the cells): filling it never copies the cells and never holds them
// twice, so a table costs its cells and a page, not twice its cells as a growing vector
// would. A large mapping is marked for transparent huge pages, so that filling it costs
// one page fault per 2 MiB instead of one per 4 KiB: on a virtual machine those faults
// were half the time of reading a large table.
class TableCells {
 public:
  TableCells() = default;
  ~TableCells();
  TableCells(TableCells&& other) noexcept;
  TableCells& operator=(TableCells&& other) noexcept;
  TableCells(const TableCells&) = delete;
  TableCells& operator=(const TableCells&) = delete;

  void push_back(const TableCell& cell) {
    if (size_ == capacity_) grow(size_ + 1);
    cells_[size_++] = cell;
  }
  void reserve(std::size_t cells) {
    if (cells > capacity_) grow(cells);
  }
  // Keeps the first cells; only ever shrinks.
  void shrink(std::size_t cells) {
    if (cells < size_) size_ = cells;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  TableCell* begin() { return cells_; }
  TableCell* end() { return cells_ + size_; }
  const TableCell* begin() const { return cells_; }
  const TableCell* end() const { return cells_ + size_; }
  TableCell& operator[](std::size_t i) { return cells_[i]; }
  const TableCell& operator[](std::size_t i) const { return cells_[i]; }
  const TableCell& front() const { return cells_[0]; }

 private:
  // Room for at least the given cells, and for twice the present ones.
  void grow(std::size_t cells);

  TableCell* cells_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;  // bytes
};

}  // namespace richnull
