#include "sampling/chunk_runner.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

#include "data/run_error.h"
#include "sampling/worker_pool.h"

namespace richnull::sampling {

namespace {

// What the workers and the taker share, under one lock. Chunk c lives in slot
// c % slots.size() from the moment a worker claims it until the taker has used it.
struct Pipeline {
  std::mutex lock;
  std::condition_variable made_one;  // the taker waits for the next chunk
  std::condition_variable took_one;  // workers wait for a free slot
  std::vector<std::string> texts;
  std::vector<char> ready;
  std::int64_t next = 0;   // next chunk to claim
  std::int64_t taken = 0;  // chunks handed to the taker
  bool stop = false;
  std::exception_ptr failure;
};

void work(Pipeline& p, int worker, std::int64_t chunks, const ChunkMaker& make) {
  const auto slots = static_cast<std::int64_t>(p.texts.size());
  for (;;) {
    std::int64_t chunk = 0;
    {
      std::unique_lock held(p.lock);
      p.took_one.wait(held, [&] { return p.stop || p.next >= chunks || p.next < p.taken + slots; });
      if (p.stop || p.next >= chunks) return;
      chunk = p.next++;
    }
    const auto slot = static_cast<std::size_t>(chunk % slots);
    try {
      // Only this worker touches the slot until it is marked ready.
      p.texts[slot].clear();
      make(worker, chunk, p.texts[slot]);
    } catch (...) {
      const std::lock_guard held(p.lock);
      if (!p.failure) p.failure = std::current_exception();
      p.stop = true;
      p.made_one.notify_all();
      p.took_one.notify_all();
      return;
    }
    const std::lock_guard held(p.lock);
    p.ready[slot] = 1;
    p.made_one.notify_all();
  }
}

// The system's refusal of a worker thread, with the count asked for.
RunError refused_thread(const std::exception_ptr& refusal, int started, int threads) {
  std::string reason = "unknown reason";
  try {
    std::rethrow_exception(refusal);
  } catch (const std::system_error& e) {
    reason = e.code().message();
  } catch (...) {
  }
  return {RunError::Problem::thread_start,
          "cannot start thread " + std::to_string(started + 1) + " of " + std::to_string(threads) + ": " + reason};
}

}  // namespace

bool run_chunks(std::int64_t chunks, int threads, std::size_t text_bytes, const ChunkMaker& make,
                const std::function<void()>& started, const ChunkTaker& take) {
  Pipeline p;
  // Enough chunks in flight that no worker waits for the taker, few enough that memory
  // stays small whatever the number of iterations.
  const std::size_t slots = 4 * static_cast<std::size_t>(threads);
  p.texts.resize(slots);
  for (std::string& text : p.texts) text.reserve(text_bytes);
  p.ready.assign(slots, 0);

  WorkerPool workers(threads, [&](int worker) { work(p, worker, chunks, make); });
  if (const std::exception_ptr refused = workers.start_failure()) {
    // A worker per thread, each with its own tables: a missing one means a missing part
    // of the run, so the ones that started are told to stop.
    {
      const std::lock_guard held(p.lock);
      p.stop = true;
    }
    p.took_one.notify_all();
    workers.join();
    throw refused_thread(refused, workers.started(), threads);
  }

  bool complete = true;
  std::exception_ptr taker_failure;
  if (started) {
    try {
      started();
    } catch (...) {
      taker_failure = std::current_exception();
      const std::lock_guard held(p.lock);
      p.stop = true;
      p.took_one.notify_all();
    }
  }
  for (std::int64_t chunk = 0; chunk < chunks && !taker_failure; ++chunk) {
    const auto slot = static_cast<std::size_t>(chunk % static_cast<std::int64_t>(slots));
    {
      std::unique_lock held(p.lock);
      p.made_one.wait(held, [&] { return p.stop || p.ready[slot] != 0; });
      if (p.stop) break;
    }
    bool go = false;
    try {
      go = take(chunk, p.texts[slot]);
    } catch (...) {
      taker_failure = std::current_exception();
    }
    const std::lock_guard held(p.lock);
    p.ready[slot] = 0;
    ++p.taken;
    if (!go) {
      complete = false;
      p.stop = true;
    }
    p.took_one.notify_all();
    if (!go) break;
  }
  workers.join();
  if (taker_failure) std::rethrow_exception(taker_failure);
  if (p.failure) std::rethrow_exception(p.failure);
  return complete;
}

}  // namespace richnull::sampling
