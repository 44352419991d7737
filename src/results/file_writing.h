#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace richnull {

// Opens the file for writing with the given open() flags, mode 0666 so that the user's
// umask decides, as for any file the shell creates; -1 when it cannot be opened.
int open_for_writing(const std::string& name, int flags);

// Writes as much of text to the descriptor as it takes, however many write() calls that
// needs; returns the bytes written, fewer than text holds when writing failed.
std::size_t write_prefix(int fd, std::string_view text);

// Writes all of text to the descriptor; false when anything could not be written.
bool write_all(int fd, std::string_view text);

// The outcome of locking an open results file.
enum class FileLock {
  taken,           // held until the descriptor is closed
  not_lockable,    // a device or a pipe, never locked (/dev/null is shared by design), or
                   // a file system without locks
  held_elsewhere,  // another process holds it
};

// Takes an exclusive lock on the open file without waiting for it.
FileLock lock_exclusively(int fd);

// Whether a name leads to a regular file, or to none yet: only such a file gets the files
// that go beside it (a columns key, an observed richness); beside a device or a pipe
// (/dev/null, /dev/stdout) they would be strays.
bool regular_or_missing(const std::string& name);

}  // namespace richnull
