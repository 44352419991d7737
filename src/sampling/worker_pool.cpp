/*
 * Starts threads that each run the body once with their worker number, and stops starting them at
 * the first one the system refuses. Each body's exception goes into that worker's own slot. join
 * waits for every thread, then rethrows the stored exceptions in worker order. parallel_for shares
 * indices among the pool's threads and the caller through one atomic counter.
 */
#include "sampling/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

namespace richnull::sampling {

WorkerPool::WorkerPool(int count, std::function<void(int worker)> body)
    : body_(std::move(body)), failures_(static_cast<std::size_t>(std::max(count, 0))) {
  threads_.reserve(failures_.size());
  for (int w = 0; w < count; ++w) {
    try {
      threads_.emplace_back([this, w] {
        try {
          body_(w);
        } catch (...) {
          failures_[static_cast<std::size_t>(w)] = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No later worker is tried after a refusal, so started() counts only those before it.
      start_failure_ = std::current_exception();
      break;
    }
  }
}

WorkerPool::~WorkerPool() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void WorkerPool::join() {
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  for (const std::exception_ptr& failure : failures_) {
    if (failure) std::rethrow_exception(failure);
  }
}

void parallel_for(std::size_t count, int threads, const std::function<void(std::size_t index)>& body) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto work = [&](int /*worker*/) {
    // Each next++ claims one index for exactly one thread; once a body throws, the others stop
    // claiming, though bodies already running finish.
    for (std::size_t i = next++; i < count && !failed; i = next++) {
      try {
        body(i);
      } catch (...) {
        failed = true;
        throw;
      }
    }
  };
  // For example, threads 4 and count 2 give 2 workers: one pool thread and the caller. Count 0
  // gives an empty pool, and work(0) returns at once.
  const auto helpers = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), count));
  // The calling thread is one of the workers; a refused helper thread only means fewer.
  WorkerPool pool(std::max(helpers - 1, 0), work);
  std::exception_ptr own;
  try {
    work(0);
  } catch (...) {
    own = std::current_exception();
  }
  // Every helper is joined before anything is rethrown, because the helpers use next, failed and
  // body on this frame. A helper's exception, rethrown by join, comes before the caller's own.
  pool.join();
  if (own) std::rethrow_exception(own);
}

}  // namespace richnull::sampling
