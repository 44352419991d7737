/*
 * Holds each extra output file open under an exclusive lock for the life of an OutputLocks,
 * remembering which files it created and each one's device and inode. release, run by the
 * constructor on failure and by the destructor, unlinks created files still empty and not
 * replaced, unregisters them from second-signal removal and closes every descriptor. not_written
 * compares each name's current inode with the locked one.
 */
#include "batch/output_locks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "batch/stop_signals.h"
#include "data/run_error.h"
#include "results/file_writing.h"

namespace richnull::batch {

namespace {

std::string named(const RoleFile& file) { return file.role + " \"" + file.path + "\""; }

std::string system_reason(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

OutputLocks::OutputLocks(const std::vector<RoleFile>& outputs) {
  using Problem = RunError::Problem;
  try {
    for (const RoleFile& output : outputs) {
      struct stat info {};
      // Pipes, devices and other non-regular files go unlocked; a missing path fails stat and goes
      // on to be created.
      if (output.path == "-" || (::stat(output.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) continue;
      Held held{output};
      // O_EXCL tells whether this run made the file; if it already exists, errno is EEXIST and the
      // plain open below takes it instead.
      held.fd = open_for_writing(output.path, O_CREAT | O_EXCL);
      held.created = held.fd >= 0;
      if (held.created) StopSignals::remove_on_second_signal(output.path);
      if (held.fd < 0 && errno == EEXIST) held.fd = open_for_writing(output.path, 0);
      if (held.fd < 0)
        throw RunError(Problem::output_file, "cannot create " + named(output) + ": " + system_reason(errno));
      // Stored before locking, so a failed lock still has release close the descriptor and remove
      // a file just created.
      held_.push_back(held);
      if (lock_exclusively(held.fd) == FileLock::held_elsewhere) {
        throw RunError(Problem::output_file, named(output) + " is in use: another run holds it");
      }
      struct stat locked {};
      if (::fstat(held.fd, &locked) == 0) {
        held_.back().device = locked.st_dev;
        held_.back().inode = locked.st_ino;
      }
    }
  } catch (...) {
    release();
    throw;
  }
}

OutputLocks::~OutputLocks() { release(); }

bool OutputLocks::replaced(const Held& held) {
  struct stat now {};
  return ::stat(held.file.path.c_str(), &now) == 0 && (now.st_dev != held.device || now.st_ino != held.inode);
}

void OutputLocks::release() {
  for (const Held& held : held_) {
    // An output made empty for its lock, and never written, goes again.
    struct stat now {};
    // A file whose name now leads to another inode is left alone, since unlinking would remove
    // someone else's file.
    if (held.created && !replaced(held) && ::fstat(held.fd, &now) == 0 && now.st_size == 0) {
      ::unlink(held.file.path.c_str());
    }
    if (held.created) StopSignals::keep_on_second_signal(held.file.path);
    ::close(held.fd);
  }
  held_.clear();
}

std::vector<std::string> OutputLocks::not_written() const {
  std::vector<std::string> outputs;
  for (const Held& held : held_) {
    if (!replaced(held)) outputs.push_back(named(held.file));
  }
  return outputs;
}

std::string not_written_line(const std::vector<std::string>& outputs) {
  if (outputs.empty()) return {};
  std::string line = "not written:";
  for (std::size_t i = 0; i < outputs.size(); ++i) line.append(i == 0 ? " " : ", ").append(outputs[i]);
  return line + '\n';
}

}  // namespace richnull::batch
