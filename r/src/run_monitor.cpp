#include "run_monitor.h"

namespace richnull::r {

namespace {

// A run shorter than this shows no progress at all; after it, reports come this often.
constexpr std::chrono::milliseconds quiet_start{1000};
constexpr std::chrono::milliseconds report_interval{200};

}  // namespace

RunMonitor::RunMonitor(std::int64_t iterations, Rcpp::Nullable<Rcpp::Function> progress)
    : iterations_(iterations), progress_(progress) {}

void RunMonitor::update(std::int64_t done) {
  // R_CheckUserInterrupt inside R_ToplevelExec, so that an interrupt becomes an exception
  // here instead of a jump across the engine's frames.
  Rcpp::checkUserInterrupt();
  if (progress_.isNull() || done >= iterations_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < quiet_start || (reported_ && now - last_report_ < report_interval)) return;
  Rcpp::Function(progress_.get())(static_cast<double>(done));
  last_report_ = now;
  reported_ = true;
}

void RunMonitor::finish() {
  if (reported_) Rcpp::Function(progress_.get())(static_cast<double>(iterations_));
}

}  // namespace richnull::r
