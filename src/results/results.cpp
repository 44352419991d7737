#include "results/results.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <string_view>
#include <vector>

#include "data/delimited_writer.h"
#include "results/file_writing.h"

namespace richnull {

namespace {

// The most characters one field can take: a 32-bit count with its sign, and the blank.
constexpr std::size_t field_width = 12;

// Appends count values, value(k) for k = 0 ... count - 1, each followed by the separator.
// The string grows once to the widest the fields could be, std::to_chars writes into it,
// and it is cut back to what was written.
template <typename Value>
void append_fields(std::string& line, std::size_t count, Value value, char separator) {
  const std::size_t start = line.size();
  line.resize(start + count * field_width);
  char* cursor = line.data() + start;
  char* const end = line.data() + line.size();
  for (std::size_t k = 0; k < count; ++k) {
    cursor = std::to_chars(cursor, end, value(k)).ptr;
    *cursor++ = separator;
  }
  line.resize(static_cast<std::size_t>(cursor - line.data()));
}

void append_fields(std::string& line, const std::vector<std::int32_t>& values, char separator) {
  append_fields(
      line, values.size(), [&values](std::size_t k) { return values[k]; }, separator);
}

void append_names(std::string& line, std::string_view word, std::int32_t count) {
  std::array<char, field_width> digits{};
  for (std::int32_t i = 1; i <= count; ++i) {
    line += word;
    line.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), i).ptr);
    line += ' ';
  }
}

// Ends a line of fields, each followed by the separator: without a trailing separator the
// last one becomes the line break.
void end_line(std::string& line, std::size_t fields, RowFormat format) {
  if (!format.trailing && fields > 0) {
    line.back() = '\n';
  } else {
    line += '\n';
  }
}

// Writes the whole line into a file opened with flags, then closes it. A failed write or
// close means lost rows; a line written in part is cut off again, so that the file
// keeps whole rows only.
WriteResult open_and_write(const std::string& fileout, int flags, const std::string& line) {
  const int fd = open_for_writing(fileout, flags);
  if (fd < 0) return WriteResult::cannot_open;
  struct stat before {};
  const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  const bool written = write_all(fd, line);
  if (!written && regular) {
    // A file that cannot even be cut back is reported as a failed write all the same.
    [[maybe_unused]] const int cut = ::ftruncate(fd, before.st_size);
  }
  const bool closed = ::close(fd) == 0;
  return written && closed ? WriteResult::ok : WriteResult::cannot_write;
}

}  // namespace

void format_header(std::string& line, std::int32_t actsites, std::int32_t groups) {
  append_names(line, "SAMPLE_", actsites);
  append_names(line, "GROUP_", groups);
  line += '\n';
}

void format_row(std::string& line, const RichnessRow& row, RowFormat format) {
  if (format.sample_order.empty()) {
    append_fields(line, row.siterich, format.separator);
  } else {
    const std::span<const std::int32_t> order = format.sample_order;
    append_fields(
        line, order.size(), [&](std::size_t k) { return row.siterich[static_cast<std::size_t>(order[k])]; },
        format.separator);
  }
  append_fields(line, row.grouprich, format.separator);
  end_line(line, row.siterich.size() + row.grouprich.size(), format);
}

void format_named_header(std::string& line, const std::vector<std::string>& words, RowFormat format) {
  for (const std::string& word : words) {
    line += quoted_field(word, format.separator);
    line += format.separator;
  }
  end_line(line, words.size(), format);
}

WriteResult create_results(const std::string& fileout, std::int32_t actsites, std::int32_t groups) {
  std::string line;
  format_header(line, actsites, groups);
  return open_and_write(fileout, O_CREAT | O_TRUNC, line);
}

WriteResult append_row(const std::string& fileout, const RichnessRow& row) {
  // Reused from row to row, so that a run allocates the line once.
  thread_local std::string line;
  line.clear();
  format_row(line, row);
  return open_and_write(fileout, O_CREAT | O_APPEND, line);
}

}  // namespace richnull
