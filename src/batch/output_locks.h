#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "batch/file_identity.h"

namespace richnull::batch {

// The files a run writes besides its results file, each held open and locked from before
// the first of them is written until the run ends, so that a second run on any of them
// stops with "in use" instead of mixing its text in. An output still to be made is created
// empty for its lock, and removed again if the run ends without writing it. Devices,
// pipes and "-" are passed over: they are written as they are, and never locked.
class OutputLocks {
 public:
  // Throws RunError naming the first output that another run holds or that cannot be
  // created, before any of them is touched.
  explicit OutputLocks(const std::vector<RoleFile>& outputs);
  ~OutputLocks();
  OutputLocks(const OutputLocks&) = delete;
  OutputLocks& operator=(const OutputLocks&) = delete;
  OutputLocks(OutputLocks&&) = delete;
  OutputLocks& operator=(OutputLocks&&) = delete;

  // The outputs the run has not written yet, each as role and quoted name: the files
  // whose names still lead to the file that was locked.
  std::vector<std::string> not_written() const;

 private:
  struct Held {
    RoleFile file;
    int fd = -1;
    bool created = false;
    dev_t device = 0;
    ino_t inode = 0;
  };
  static bool replaced(const Held& held);
  void release();

  std::vector<Held> held_;
};

// The outputs not written, for a message: "not written: summary file "s.tsv", plot file
// "p.svg"", or nothing when all were.
std::string not_written_line(const std::vector<std::string>& outputs);

}  // namespace richnull::batch
