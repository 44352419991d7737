#pragma once

#include <functional>
#include <iosfwd>
#include <string>

namespace richnull::batch {

// Writes one output to its file, or to standard output for "-"; what names it in the
// messages ("summary", "plot"). A file is written whole or not at all: into a temporary
// file in its folder, synced and renamed over its name once complete, so that a reader,
// a full disk or a signal sees the old file or the new one, never a part. The temporary
// file takes the mode of the file it replaces. Devices and pipes are written as they
// are. Throws RunError naming the output and the system's reason, or Stopped once a
// signal has come; either way the temporary file is gone.
void write_output(const std::string& filename, const std::string& what, std::ostream& out,
                  const std::function<void(std::ostream&)>& write);

}  // namespace richnull::batch
