#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace richnull::testing {

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the process did not exit normally
};

// Runs a program in the given folder with the given text as its standard input and
// collects its standard output, standard error and exit status.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          const std::filesystem::path& workdir);

}  // namespace richnull::testing
