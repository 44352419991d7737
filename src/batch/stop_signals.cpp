#include "batch/stop_signals.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace richnull::batch {

namespace {

// Written by the handler on whichever thread the signal reaches, read by the run: a
// handler can reach nothing but globals.
std::atomic<int> caught{0};  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

// The files a second signal removes: the temporary file being written and the outputs
// created for their locks, a handful at a time.
constexpr std::size_t removable_files = 16;
constexpr std::size_t removable_name_bytes = 4096;
struct RemovableFile {
  std::atomic<bool> used{false};
  std::array<char, removable_name_bytes> name{};
};
std::array<RemovableFile, removable_files> removable;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void note_signal(int signal) {
  int none = 0;
  if (caught.compare_exchange_strong(none, signal)) return;
  // A second signal, of either kind, ends the process at once, as the signal would have.
  for (RemovableFile& file : removable) {
    if (file.used.load()) ::unlink(file.name.data());
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  caught = 0;
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls go on where they were.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &old_interrupt_);
  sigaction(SIGTERM, &action, &old_terminate_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_file_size_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &old_interrupt_, nullptr);
  sigaction(SIGTERM, &old_terminate_, nullptr);
  sigaction(SIGXFSZ, &old_file_size_, nullptr);
}

int StopSignals::received() { return caught.load(); }

void StopSignals::remove_on_second_signal(const std::string& path) {
  if (path.size() >= removable_name_bytes) return;
  for (RemovableFile& file : removable) {
    if (file.used.load()) continue;
    std::memcpy(file.name.data(), path.c_str(), path.size() + 1);
    file.used.store(true);
    return;
  }
}

void StopSignals::keep_on_second_signal(const std::string& path) {
  for (RemovableFile& file : removable) {
    if (file.used.load() && path == file.name.data()) file.used.store(false);
  }
}

void stop_if_signalled() {
  if (const int signal = StopSignals::received()) throw Stopped{signal};
}

const char* signal_name(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }

}  // namespace richnull::batch
