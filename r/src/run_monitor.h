#pragma once

#include <Rcpp.h>

#include <chrono>
#include <cstdint>

namespace richnull::r {

// Watches a run from the entry point's keep_going, which it calls on R's own thread as
// chunks of rows finish: stops the run when the user interrupts, and once the run has
// lasted long enough to be worth watching, reports the iterations done to `progress` (an
// R function, or NULL for none).
class RunMonitor {
 public:
  RunMonitor(std::int64_t iterations, Rcpp::Nullable<Rcpp::Function> progress);

  // As chunks finish: throws Rcpp's interrupt exception when the user pressed Ctrl-C, so
  // that the engine stops its workers and unwinds.
  void update(std::int64_t done);
  // After the last block: the progress report reaches the end, if it was shown at all.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;

  std::int64_t iterations_;
  Rcpp::Nullable<Rcpp::Function> progress_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_report_;
  bool reported_ = false;
};

}  // namespace richnull::r
