#pragma once

#include <string>
#include <vector>

namespace richnull::batch {

// A file of the run by its role, as in "data file" or "results file".
struct RoleFile {
  std::string role;
  std::string path;
};

// Refuses a run in which an output is one of the inputs or another output: the same
// device and inode, however the paths are written (./, symbolic links, hard links), or,
// for outputs still to be created, the same path. Checked before anything is opened for
// writing. "-" for standard output and outputs that are not regular files (/dev/null)
// are passed over. Throws RunError naming both roles.
void refuse_shared_files(const std::vector<RoleFile>& inputs, const std::vector<RoleFile>& outputs);

}  // namespace richnull::batch
