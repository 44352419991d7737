#include "batch/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "data/run_error.h"

namespace richnull::batch {

namespace {

// What makes two paths one file: device and inode for a file that exists, the path made
// absolute and free of . and .. for one that the run is still to create.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string planned;

  bool operator==(const Identity& other) const {
    return exists == other.exists &&
           (exists ? device == other.device && inode == other.inode : planned == other.planned);
  }
};

std::optional<Identity> identify(const std::string& path, bool output) {
  if (path == "-") return std::nullopt;
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    // Writing to a device or a pipe destroys no file.
    if (output && !S_ISREG(status.st_mode)) return std::nullopt;
    return Identity{true, status.st_dev, status.st_ino, {}};
  }
  if (!output) return std::nullopt;  // an input that is not there fails when it is opened
  std::error_code error;
  const std::filesystem::path planned = std::filesystem::weakly_canonical(path, error);
  if (error) return std::nullopt;
  return Identity{false, 0, 0, planned.string()};
}

}  // namespace

void refuse_shared_files(const std::vector<RoleFile>& inputs, const std::vector<RoleFile>& outputs) {
  struct Seen {
    const RoleFile* file;
    Identity identity;
  };
  std::vector<Seen> seen;
  for (const RoleFile& input : inputs) {
    if (auto identity = identify(input.path, false)) seen.push_back({&input, std::move(*identity)});
  }
  for (const RoleFile& output : outputs) {
    auto identity = identify(output.path, true);
    if (!identity) continue;
    for (const Seen& other : seen) {
      if (other.identity == *identity) {
        throw RunError(RunError::Problem::same_file, "the " + output.role + " \"" + output.path + "\" is the " +
                                                         other.file->role + " \"" + other.file->path +
                                                         "\": refusing to write over it");
      }
    }
    seen.push_back({&output, std::move(*identity)});
  }
}

}  // namespace richnull::batch
