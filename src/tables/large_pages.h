#pragma once

#include <cstddef>
#include <new>

namespace richnull {

// Memory for large tables. A block of 2 MiB or more is mapped on its own and marked for
// transparent huge pages, so that filling it costs one page fault per 2 MiB instead of
// one per 4 KiB: on a virtual machine those faults were half the time of reading a large
// table. Smaller blocks come from the heap as usual.
void* allocate_large(std::size_t bytes);
void free_large(void* block, std::size_t bytes) noexcept;

template <class T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <class U>
  explicit LargePageAllocator(const LargePageAllocator<U>& /*other*/) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocate_large(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { free_large(block, n * sizeof(T)); }

  template <class U>
  bool operator==(const LargePageAllocator<U>& /*other*/) const noexcept {
    return true;
  }
};

}  // namespace richnull
