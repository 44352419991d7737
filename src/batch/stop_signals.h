#pragma once

#include <csignal>
#include <string>

namespace richnull::batch {

// SIGINT and SIGTERM, caught while the object lives, so that a run stops at its next
// step (after the chunk it is writing, between the exact pass's species, between the
// blocks of an output) instead of ending with rows lost or a file cut short; a second
// signal ends the process at once, removing first the files registered with
// remove_on_second_signal(). A file-size limit's SIGXFSZ is ignored meanwhile, so that it
// fails the write, which the run reports, instead of killing the process mid-file.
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

  // A file that a second signal removes before the process ends (a temporary file, an
  // output created empty for its lock): a handler can only reach names kept in fixed
  // room, so a few are kept and longer names are left out.
  static void remove_on_second_signal(const std::string& path);
  // A file that is kept after all: renamed over its output, or removed by the run.
  static void keep_on_second_signal(const std::string& path);

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_terminate_ {};
  struct sigaction old_file_size_ {};
};

// A run that a signal stopped between two steps; the driver reports it and returns 128
// plus the signal's number.
struct Stopped {
  int signal = 0;
};

// Throws Stopped when a signal has been caught.
void stop_if_signalled();

// A signal's name, as the shell writes it: SIGINT, SIGTERM.
const char* signal_name(int signal);

}  // namespace richnull::batch
