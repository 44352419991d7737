#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace richnull::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the process did not exit normally
  int signal = 0;   // the signal that ended it, or 0
};

// Runs in the child between fork and exec: limits, another user.
using ChildSetup = std::function<void()>;

// Runs a program in the given folder with the given text as its standard input and
// collects its standard output, standard error and exit status.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          const std::filesystem::path& workdir, const ChildSetup& setup = {});

// A program started in the background, with nothing on its standard input, for tests
// that signal it while it runs. Killed and reaped when the object goes, if still running.
class RunningProcess {
 public:
  RunningProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& workdir);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  void send(int signal) const;
  // Waits for the end and collects what the program wrote.
  ProcessResult wait();

 private:
  TempDir io_;
  pid_t pid_ = -1;
};

}  // namespace richnull::testing
