/*
 * Gathers what a batch run needs from the machine and passes it, with the standard streams, to
 * run_batch, whose result becomes the exit status.
 */
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <thread>

#include "batch/batch_run.h"

int main(int argc, char** argv) {
  const richnull::ClockReading clock = richnull::read_clock();
  const auto seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // Physical memory in bytes, or 0 when sysconf cannot give either figure (it returns -1 then),
  // which default_memory_budget reads as no bound.
  const std::uint64_t memory =
      pages > 0 && page_size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) : 0;
  const richnull::batch::BatchConsole console{
      std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
      clock,     seconds,   static_cast<int>(std::thread::hardware_concurrency()),
      memory};
  return richnull::batch::run_batch(argc, argv, console);
}
