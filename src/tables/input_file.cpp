/*
 * Opens an input file in binary mode and reads its first two bytes to tell whether it is gzip.
 * raw_ pairs those bytes with the rest of file_, and gzip_, when present, inflates raw_. start()
 * reads further bytes of the uncompressed text into start_, and text() builds a buffer from start_
 * and the uncompressed stream, so the bytes already looked at are still part of the text.
 */
#include "tables/input_file.h"

#include <cerrno>
#include <ios>
#include <system_error>

#include "data/run_error.h"

namespace richnull {

namespace {

// Reads up to n bytes; a read that fails (a folder, a bad disk) is a RunError.
std::string read_start(std::streambuf& in, std::size_t n, const std::string& what, const std::string& name) {
  try {
    return read_prefix(in, n);
  } catch (const std::ios_base::failure& failure) {
    throw RunError(RunError::Problem::input_file,
                   "cannot read " + what + " \"" + name + "\": " + failure.code().message());
  }
}

}  // namespace

InputFile::InputFile(const std::string& filename, const char* what) : name_(filename), what_(what) {
  if (file_.open(filename, std::ios::in | std::ios::binary) == nullptr) {
    // errno is read right after the failed open, before another call can change it.
    const std::error_code reason(errno, std::generic_category());
    throw RunError(RunError::Problem::table,
                   std::string("cannot open ") + what + " \"" + filename + "\": " + reason.message());
  }
  std::string magic = read_start(file_, 2, what_, name_);
  const bool gzip = starts_like_gzip(magic);
  raw_ = std::make_unique<PrefixedBuffer>(std::move(magic), file_);
  if (gzip) gzip_ = std::make_unique<GzipBuffer>(*raw_, name_);
}

const std::string& InputFile::start(std::size_t n) {
  // Once text() has been called, start_ no longer grows; a smaller n than already read reads
  // nothing.
  if (!text_ && start_.size() < n) start_ += read_start(uncompressed(), n - start_.size(), what_, name_);
  return start_;
}

std::streambuf& InputFile::text() {
  // Built only once; every call returns the same buffer.
  if (!text_) text_ = std::make_unique<PrefixedBuffer>(start_, uncompressed());
  return *text_;
}

}  // namespace richnull
