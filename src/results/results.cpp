#include "results/results.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include "results/file_writing.h"

namespace richnull {

namespace {

// The most characters one field can take: a 32-bit count with its sign, and the blank.
constexpr std::size_t fieldwidth = 12;

// Appends every value followed by one blank. The string grows once to the widest the
// fields could be, std::to_chars writes into it, and it is cut back to what was written.
void appendfields(std::string& line, const std::vector<std::int32_t>& values) {
  const std::size_t start = line.size();
  line.resize(start + values.size() * fieldwidth);
  char* cursor = line.data() + start;
  char* const end = line.data() + line.size();
  for (const std::int32_t value : values) {
    cursor = std::to_chars(cursor, end, value).ptr;
    *cursor++ = ' ';
  }
  line.resize(static_cast<std::size_t>(cursor - line.data()));
}

void appendnames(std::string& line, std::string_view word, std::int32_t count) {
  std::array<char, fieldwidth> digits{};
  for (std::int32_t i = 1; i <= count; ++i) {
    line += word;
    line.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), i).ptr);
    line += ' ';
  }
}

// Writes the whole line into a file opened with flags, then closes it. A failed write or
// close means lost rows.
WriteResult openandwrite(const std::string& fileout, int flags, const std::string& line) {
  const int fd = open_for_writing(fileout, flags);
  if (fd < 0) return WriteResult::cannotopen;
  const bool written = write_all(fd, line);
  const bool closed = ::close(fd) == 0;
  return written && closed ? WriteResult::ok : WriteResult::cannotwrite;
}

}  // namespace

void formatheader(std::string& line, std::int32_t actsites, std::int32_t groups) {
  appendnames(line, "SAMPLE_", actsites);
  appendnames(line, "GROUP_", groups);
  line += '\n';
}

void formatrow(std::string& line, const RichnessRow& row) {
  appendfields(line, row.siterich);
  appendfields(line, row.grouprich);
  line += '\n';
}

WriteResult createresults(const std::string& fileout, std::int32_t actsites, std::int32_t groups) {
  std::string line;
  formatheader(line, actsites, groups);
  return openandwrite(fileout, O_CREAT | O_TRUNC, line);
}

WriteResult appendrow(const std::string& fileout, const RichnessRow& row) {
  // Reused from row to row, so that a run allocates the line once.
  thread_local std::string line;
  line.clear();
  formatrow(line, row);
  return openandwrite(fileout, O_CREAT | O_APPEND, line);
}

}  // namespace richnull
