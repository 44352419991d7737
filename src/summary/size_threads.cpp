/*
 * Hands out indices from one shared atomic counter to helper threads and to the calling thread,
 * and keeps the first exception.
 */
#include "summary/size_threads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace richnull::summary {

void share_out(std::size_t count, int threads, const std::function<void(std::size_t, bool)>& work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_lock;
  const auto run = [&](bool caller) {
    // Each claim i runs index count - 1 - i, so the highest index goes first.
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(count - 1 - i, caller);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (!failure) failure = std::current_exception();
        // Pushing the counter to count makes every later claim fall past the end.
        next = count;
      }
    }
  };
  std::vector<std::thread> helpers;
  const auto wanted = static_cast<std::size_t>(std::max(threads, 1));
  // The caller counts as one of the threads, so at most threads - 1 helpers start, and none for a
  // count of 0 or 1.
  for (std::size_t t = 1; t < std::min(wanted, count); ++t) helpers.emplace_back(run, false);
  run(true);
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace richnull::summary
