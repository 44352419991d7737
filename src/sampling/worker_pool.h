#pragma once

#include <exception>
#include <functional>
#include <thread>
#include <vector>

namespace richnull::sampling {

// Threads that each run body(worker) once, for worker 0 ... count - 1. A system that
// refuses a thread does not end the process: the pool keeps the threads it got and
// start_failure() tells why, so that the caller decides whether fewer threads will do.
class WorkerPool {
 public:
  WorkerPool(int count, std::function<void(int worker)> body);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  WorkerPool(WorkerPool&&) = delete;
  WorkerPool& operator=(WorkerPool&&) = delete;

  // The system's refusal of a thread, or null when all of them started.
  std::exception_ptr start_failure() const { return start_failure_; }
  // The threads that started.
  int started() const { return static_cast<int>(threads_.size()); }
  // Waits for every thread, then rethrows the first exception a body threw.
  void join();

 private:
  std::function<void(int worker)> body_;
  std::vector<std::thread> threads_;
  std::vector<std::exception_ptr> failures_;  // one slot per thread: no lock needed
  std::exception_ptr start_failure_;
};

// Runs body(index) for index 0 ... count - 1 on up to `threads` threads, the calling one
// among them, and rethrows the first exception a body threw.
void parallel_for(std::size_t count, int threads, const std::function<void(std::size_t index)>& body);

}  // namespace richnull::sampling
