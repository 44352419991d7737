/*
 * Gives a run's memory budget, a quarter of physical memory; a total that cannot be read, returned
 * as 0, gives the largest 64-bit number instead.
 */
#include "memory_budget.h"

#include <limits>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace richnull::r {

namespace {

std::uint64_t physical_memory() {
#ifdef _WIN32
  MEMORYSTATUSEX status{};
  // GlobalMemoryStatusEx requires dwLength set to the structure's size before the call.
  status.dwLength = sizeof(status);
  return GlobalMemoryStatusEx(&status) != 0 ? status.ullTotalPhys : 0;
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) : 0;
#endif
}

}  // namespace

std::int64_t memory_budget() {
  const std::uint64_t memory = physical_memory();
  if (memory == 0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(memory / 4);
}

}  // namespace richnull::r
