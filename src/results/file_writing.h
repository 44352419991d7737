#pragma once

#include <string>
#include <string_view>

namespace richnull {

// Opens the file for writing with the given open() flags, mode 0666 so that the user's
// umask decides, as for any file the shell creates; -1 when it cannot be opened.
int open_for_writing(const std::string& name, int flags);

// Writes all of text to the descriptor, however many write() calls it takes; false when
// anything could not be written.
bool write_all(int fd, std::string_view text);

}  // namespace richnull
