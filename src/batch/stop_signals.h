#pragma once

#include <csignal>

namespace richnull::batch {

// SIGINT and SIGTERM, caught while the object lives, so that a run stops after the chunk
// it is writing instead of ending with rows lost; a second signal ends the process at once.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  StopSignals(StopSignals&&) = delete;
  StopSignals& operator=(StopSignals&&) = delete;

  // The first signal caught while an object lives, or 0.
  static int received();

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_terminate_ {};
};

// A signal's name, as the shell writes it: SIGINT, SIGTERM.
const char* signal_name(int signal);

}  // namespace richnull::batch
