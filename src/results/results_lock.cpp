#include "results/results_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "results/file_writing.h"

namespace richnull {

ResultsLock::ResultsLock(const std::string& fileout) {
  // Pipes and devices are left alone: opening one may wait for a reader, and holding a
  // pipe open would change what its reader sees between rows.
  struct stat info {};
  if (::stat(fileout.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return;
  // Created if missing, as the header's write would create it; never emptied here.
  fd_ = open_for_writing(fileout, O_CREAT);
  if (fd_ >= 0) held_elsewhere_ = lock_exclusively(fd_) == FileLock::held_elsewhere;
}

ResultsLock::~ResultsLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace richnull
