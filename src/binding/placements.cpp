#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "binding/binding.h"
#include "random/placement.h"
#include "random/ran2.h"
#include "sampling/chunk_runner.h"
#include "sampling/fast_plan.h"
#include "sampling/fast_sampler.h"
#include "sampling/worker_pool.h"

namespace richnull::binding {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// Writes a placement's richness into row `row` of the buffer, each data set column in the
// caller's.
class RowWriter {
 public:
  RowWriter(const Community& community, std::int64_t rows, std::int32_t* buffer, BufferOrder order)
      : map_(community.caller_column()),
        buffer_(buffer),
        row_step_(order == BufferOrder::row_major ? community.columns() : 1),
        column_step_(order == BufferOrder::row_major ? 1 : rows) {}

  void write(std::int64_t row, const RichnessRow& richness) const {
    std::int32_t* const start = buffer_ + row * row_step_;
    const std::size_t samples = richness.siterich.size();
    for (std::size_t c = 0; c < samples; ++c) start[map_[c] * column_step_] = richness.siterich[c];
    for (std::size_t g = 0; g < richness.grouprich.size(); ++g) {
      start[map_[samples + g] * column_step_] = richness.grouprich[g];
    }
  }

 private:
  const std::vector<std::int64_t>& map_;
  std::int32_t* buffer_;
  std::int64_t row_step_;
  std::int64_t column_step_;
};

// The classic method: one generator stream from iteration 0, on the calling thread, heard
// of every chunk_iterations rows as the fast method's chunks.
bool place_classic(const Community& community, std::int32_t seed, std::int64_t iterations, const RowWriter& writer,
                   const RunControl& control) {
  sampling::check_classic(community.data());
  Ran2 ran2;
  std::int32_t word = seed;
  Placement placement(community.data());
  RichnessRow row;
  for (std::int64_t i = 0; i < iterations; ++i) {
    placement.place(ran2, &word, row);
    writer.write(i, row);
    const bool block_end = (i + 1) % sampling::chunk_iterations == 0 || i + 1 == iterations;
    if (block_end && control.keep_going && !control.keep_going(i + 1)) return false;
  }
  return true;
}

// The fast method as richnull-batch runs it: chunk c of chunk_iterations iterations from
// its own generator, chunk_engine(seed, c), on a sampler restarted for it. The chunks go
// straight into their rows of the buffer, in any order: workers take the next one while
// fewer than a window of chunks wait for the calling thread to hear of them, so that the
// caller hears of every few chunks and a stop leaves at most the window unfinished.
class FastRun {
 public:
  FastRun(const Community& community, std::uint64_t seed, std::int64_t iterations, const RowWriter& writer)
      : data_(community.data()), seed_(seed), iterations_(iterations), writer_(writer) {}

  bool run(sampling::Strategy strategy, int threads, const RunControl& control) {
    chunks_ = (iterations_ + sampling::chunk_iterations - 1) / sampling::chunk_iterations;
    const int workers = static_cast<int>(std::clamp<std::int64_t>(chunks_, 1, threads));
    if (workers == 1) return run_here(strategy, control);
    window_ = workers * sampling::chunks_in_flight_per_thread;
    // Every worker's tables, made before any thread starts.
    samplers_.reserve(at(workers));
    for (int w = 0; w < workers; ++w) samplers_.emplace_back(data_, strategy);

    sampling::WorkerPool pool(workers, [this](int worker) { work(worker); });
    if (pool.started() == 0) std::rethrow_exception(pool.start_failure());
    try {
      const bool complete = watch(pool.started(), control);
      pool.join();
      return complete;
    } catch (...) {
      stop();
      try {
        pool.join();
      } catch (...) {
        // The first failure is the one the caller hears of.
      }
      throw;
    }
  }

 private:
  // One thread: the chunks on the calling one, which hears of each as it ends; no worker to
  // hand them over from, and so no wait for the other thread to be scheduled.
  bool run_here(sampling::Strategy strategy, const RunControl& control) {
    sampling::FastSampler sampler(data_, strategy);
    for (std::int64_t chunk = 0; chunk < chunks_; ++chunk) {
      const std::int64_t end = place_chunk(sampler, chunk);
      if (control.keep_going && !control.keep_going(end)) return false;
    }
    return true;
  }

  // Places chunk's rows; returns the row after its last.
  std::int64_t place_chunk(sampling::FastSampler& sampler, std::int64_t chunk) const {
    RichnessRow row;
    sampler.restart();
    sampling::Engine engine = sampling::chunk_engine(seed_, static_cast<std::uint64_t>(chunk));
    const std::int64_t end = std::min(iterations_, (chunk + 1) * sampling::chunk_iterations);
    for (std::int64_t i = chunk * sampling::chunk_iterations; i < end; ++i) {
      sampler.place(engine, row);
      writer_.write(i, row);
    }
    return end;
  }

  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    room_.notify_all();
  }

  // The next chunk to make, or -1 when there is none or the run stopped.
  std::int64_t take_chunk() {
    std::unique_lock<std::mutex> lock(mutex_);
    room_.wait(lock, [this] { return stop_ || next_ < heard_chunks_ + window_; });
    if (stop_ || next_ >= chunks_) return -1;
    return next_++;
  }

  void work(int worker) {
    try {
      for (std::int64_t chunk = take_chunk(); chunk >= 0; chunk = take_chunk()) {
        const std::int64_t end = place_chunk(samplers_[at(worker)], chunk);
        finish(end - chunk * sampling::chunk_iterations, false);
      }
    } catch (...) {
      stop();
      finish(0, true);
      throw;
    }
    finish(0, true);
  }

  void finish(std::int64_t rows, bool exiting) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_rows_ += rows;
      done_chunks_ += rows > 0;
      exited_ += exiting;
    }
    changed_.notify_one();
  }

  // On the calling thread: tells keep_going of the chunks finished until the workers have
  // all exited; true when every row was made.
  bool watch(int started, const RunControl& control) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      changed_.wait(lock, [&] { return done_chunks_ != heard_chunks_ || exited_ >= started; });
      if (done_chunks_ == heard_chunks_) break;
      heard_chunks_ = done_chunks_;
      const std::int64_t done = done_rows_;
      const bool stopped = stop_;
      lock.unlock();
      room_.notify_all();
      if (!stopped && control.keep_going && !control.keep_going(done)) stop();
      lock.lock();
    }
    return done_rows_ == iterations_;
  }

  const DataSet& data_;
  std::uint64_t seed_;
  std::int64_t iterations_;
  const RowWriter& writer_;
  std::vector<sampling::FastSampler> samplers_;
  std::int64_t chunks_ = 0;
  std::int64_t window_ = 0;
  // Guarded by mutex_: workers wait on room_ for the window, the caller on changed_.
  std::mutex mutex_;
  std::condition_variable room_;
  std::condition_variable changed_;
  std::int64_t next_ = 0;
  std::int64_t heard_chunks_ = 0;
  std::int64_t done_chunks_ = 0;
  std::int64_t done_rows_ = 0;
  int exited_ = 0;
  bool stop_ = false;
};

}  // namespace

bool place(const Community& community, sampling::Method method, const sampling::Seed& seed, std::int64_t iterations,
           std::int32_t* buffer, BufferOrder order, const RunControl& control) {
  if (iterations < 0) throw std::invalid_argument("the number of iterations is negative");
  if (iterations == 0) return true;
  const RowWriter writer(community, iterations, buffer, order);
  if (method == sampling::Method::classic) return place_classic(community, seed.classic, iterations, writer, control);
  sampling::Strategy strategy = sampling::choose_strategy(community.data());
  int threads = std::max(control.threads, 1);
  if (control.memory_budget > 0) {
    const sampling::FastPlan plan = sampling::plan_fast_run(community.data(), control.memory_budget, threads);
    strategy = plan.strategy;
    threads = plan.threads;
  }
  FastRun run(community, seed.fast, iterations, writer);
  return run.run(strategy, threads, control);
}

}  // namespace richnull::binding
