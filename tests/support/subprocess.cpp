/*
 * Runs programs as child processes for tests, with standard input, output and error on files in a
 * temporary folder. spawn forks and execs the child, and collect waits for it, then reads the
 * output files and the exit status back. run_process does both steps in one call, while
 * RunningProcess splits them so that a test can signal the child between start and wait.
 */
#include "support/subprocess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace richnull::testing {

namespace {

std::string slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Starts the program with its standard streams on files of io: stdin, stdout, stderr.
// Files rather than pipes: no deadlock whatever the program writes or leaves unread.
pid_t spawn(const std::string& program, const std::vector<std::string>& args, const TempDir& io,
            const std::filesystem::path& workdir, const ChildSetup& setup) {
  const std::string inpath = (io.path() / "stdin").string();
  const std::string outpath = (io.path() / "stdout").string();
  const std::string errpath = (io.path() / "stderr").string();
  // The argument vector is built before fork, with the program as argv[0] and the null terminator
  // that execv needs.
  std::vector<std::string> argstrings{program};
  argstrings.insert(argstrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argstrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = open(inpath.c_str(), O_RDONLY);
    const int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(workdir.c_str()) != 0) {
      // In the child, _exit leaves without running the parent's destructors or flushing the stream
      // buffers it copied; 127 marks a failure to set up or to exec.
      _exit(127);
    }
    // The setup runs after the redirections and the change of folder, just before exec.
    if (setup) setup();
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

ProcessResult collect(pid_t pid, const TempDir& io) {
  int wstatus = 0;
  if (waitpid(pid, &wstatus, 0) != pid) throw std::runtime_error("waitpid failed");
  ProcessResult result;
  result.out = slurp(io.path() / "stdout");
  result.err = slurp(io.path() / "stderr");
  // A child ended by a signal gets status -1 and its signal number; one that exited normally gets
  // signal 0.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return result;
}

}  // namespace

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                          const std::filesystem::path& workdir, const ChildSetup& setup) {
  const TempDir io;
  io.write("stdin", input);
  return collect(spawn(program, args, io, workdir, setup), io);
}

RunningProcess::RunningProcess(const std::string& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workdir) {
  // The empty input file makes any read by the program hit end of file at once.
  io_.write("stdin", "");
  pid_ = spawn(program, args, io_, workdir, {});
}

RunningProcess::~RunningProcess() {
  // pid_ stays positive only until wait has reaped the child, so the destructor kills and reaps
  // only a child that is still unreaped.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void RunningProcess::send(int signal) const {
  if (pid_ > 0) kill(pid_, signal);
}

ProcessResult RunningProcess::wait() {
  const ProcessResult result = collect(pid_, io_);
  // Once reaped, the process id may be reused, so it is cleared to keep send and the destructor
  // from signalling it.
  pid_ = -1;
  return result;
}

}  // namespace richnull::testing
