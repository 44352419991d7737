#include "tables/table_cells.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <utility>

namespace richnull {

namespace {

constexpr std::size_t first_mapping = std::size_t{64} << 10;
constexpr std::size_t huge_page = std::size_t{2} << 20;
// Huge pages only from here: a mapping's last huge page may be mostly unused, which
// matters little beside 8 MiB of cells.
constexpr std::size_t huge_pages_from = 4 * huge_page;

}  // namespace

TableCells::~TableCells() {
  if (cells_ != nullptr) ::munmap(cells_, mapped_);
}

TableCells::TableCells(TableCells&& other) noexcept
    : cells_(std::exchange(other.cells_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

TableCells& TableCells::operator=(TableCells&& other) noexcept {
  if (this != &other) {
    TableCells gone(std::move(*this));
    cells_ = std::exchange(other.cells_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void TableCells::grow(std::size_t cells) {
  const std::size_t wanted = std::max(cells, 2 * capacity_);
  if (wanted > static_cast<std::size_t>(-1) / 2 / sizeof(TableCell)) throw std::bad_alloc();
  std::size_t bytes = first_mapping;
  while (bytes < wanted * sizeof(TableCell)) bytes *= 2;
  void* block = cells_ == nullptr ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                  : ::mremap(cells_, mapped_, bytes, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // Only advice: without huge pages the cells work all the same.
  if (bytes >= huge_pages_from) ::madvise(block, bytes, MADV_HUGEPAGE);
  cells_ = static_cast<TableCell*>(block);
  mapped_ = bytes;
  capacity_ = bytes / sizeof(TableCell);
}

}  // namespace richnull
