/*
 * Blocks under 2 MiB come from operator new; larger ones get their own anonymous mapping, rounded
 * up to whole 2 MiB. free_large must receive the same byte count as allocate_large, as that count
 * chooses between munmap and operator delete.
 */
#include "tables/large_pages.h"

#include <sys/mman.h>

namespace richnull {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

// Rounds up to whole huge pages: 5 MiB maps 6 MiB.
std::size_t mapped_size(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }

}  // namespace

void* allocate_large(std::size_t bytes) {
  if (bytes < huge_page) return ::operator new(bytes);
  void* block = ::mmap(nullptr, mapped_size(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  // Only advice: without huge pages the block works all the same.
  ::madvise(block, mapped_size(bytes), MADV_HUGEPAGE);
  return block;
}

void free_large(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  // The same test as in allocate_large, so a block goes back the way it came.
  if (bytes < huge_page) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, mapped_size(bytes));
}

}  // namespace richnull
