#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <streambuf>
#include <string>

#include "tables/gzip_buffer.h"
#include "tables/prefixed_buffer.h"

namespace richnull {

// An input file of richnull-batch, read once from its start: a data file, a table, a
// groups file. A gzip-compressed one (told by its first bytes, whatever its name) is
// uncompressed as it is read. Its start can be looked at before the whole is read, from a
// pipe too.
class InputFile {
 public:
  // what names the kind of file in the message when it cannot be opened: "table file".
  // Throws RunError when the file cannot be opened or read.
  InputFile(const std::string& filename, const char* what);
  ~InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  InputFile(InputFile&&) = delete;
  InputFile& operator=(InputFile&&) = delete;

  // Up to n bytes of the start of the text, uncompressed; only before text().
  const std::string& start(std::size_t n);
  // The whole text, from its start.
  std::streambuf& text();

  const std::string& name() const { return name_; }
  bool compressed() const { return gzip_ != nullptr; }

 private:
  std::streambuf& uncompressed() {
    if (gzip_) return *gzip_;
    return *raw_;
  }

  std::string name_;
  std::string what_;
  std::filebuf file_;
  std::unique_ptr<PrefixedBuffer> raw_;
  std::unique_ptr<GzipBuffer> gzip_;
  std::string start_;
  std::unique_ptr<PrefixedBuffer> text_;
};

}  // namespace richnull
