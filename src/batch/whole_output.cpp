#include "batch/whole_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "batch/stop_signals.h"
#include "data/run_error.h"
#include "results/file_writing.h"

namespace richnull::batch {

namespace {

using Problem = RunError::Problem;

std::string system_reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// The text of an output, written to a descriptor in blocks; it stops taking text once a
// write fails or a signal has come, so that a long output ends at its next block.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) { setp(block_.data(), block_.data() + block_.size()); }
  // The errno of the failed write, or 0.
  int error() const { return error_; }
  bool flush_all() { return sync() == 0; }

 protected:
  int_type overflow(int_type c) override {
    if (sync() != 0) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override {
    if (error_ != 0 || StopSignals::received() != 0) return -1;
    const std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    errno = 0;
    if (!write_all(fd_, text)) {
      error_ = errno == 0 ? ENOSPC : errno;
      return -1;
    }
    setp(block_.data(), block_.data() + block_.size());
    return 0;
  }

 private:
  static constexpr std::size_t block_bytes = std::size_t{1} << 16;
  int fd_;
  int error_ = 0;
  std::array<char, block_bytes> block_{};
};

// The file that a name leads to: a symbolic link's target, so that the link stays.
std::string target_of(const std::string& filename) {
  std::error_code error;
  if (!std::filesystem::is_symlink(filename, error)) return filename;
  const std::filesystem::path target = std::filesystem::weakly_canonical(filename, error);
  return error ? filename : target.string();
}

// A name in the output's folder that no other file has, for this process's pid and a
// count of the outputs it has written.
std::string temporary_name(const std::string& target, int attempt) {
  static int made = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
  const std::filesystem::path path(target);
  std::string name = ".";
  name.append(path.filename().string()).append(".richnull-").append(std::to_string(::getpid()));
  name.append("-").append(std::to_string(++made + attempt)).append(".tmp");
  return (path.parent_path() / name).string();
}

RunError cannot(const std::string& verb, const std::string& what, const std::string& filename, int error) {
  return {Problem::output_file, "cannot " + verb + " " + what + " file \"" + filename + "\": " + system_reason(error)};
}

// Devices and pipes: written straight, as a shell redirection writes them.
void write_in_place(const std::string& filename, const std::string& what,
                    const std::function<void(std::ostream&)>& write) {
  const int fd = open_for_writing(filename, O_TRUNC);
  if (fd < 0) throw cannot("create", what, filename, errno);
  OutputBuffer buffer(fd);
  std::ostream file(&buffer);
  write(file);
  const bool flushed = buffer.flush_all();
  ::close(fd);
  stop_if_signalled();
  if (!flushed) throw cannot("write", what, filename, buffer.error());
}

// Creates the temporary file beside target, with the mode of the file it replaces.
int create_temporary(const std::string& target, const struct stat* replaced, std::string& temporary) {
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = temporary_name(target, attempt);
    fd = open_for_writing(temporary, O_CREAT | O_EXCL);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd >= 0 && replaced != nullptr) ::fchmod(fd, replaced->st_mode & 07777);
  return fd;
}

// Makes the rename itself last: the folder's entry is synced too, where the system allows.
void sync_folder(const std::string& target) {
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void write_output(const std::string& filename, const std::string& what, std::ostream& out,
                  const std::function<void(std::ostream&)>& write) {
  if (filename == "-") {
    write(out);
    out.flush();
    if (!out) throw RunError(Problem::output_file, "cannot write the " + what + " to standard output");
    return;
  }
  stop_if_signalled();
  const std::string target = target_of(filename);
  struct stat info {};
  const bool exists = ::stat(target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return write_in_place(filename, what, write);
  // A file the user may not write stays as it is, though its folder would let it be replaced.
  if (exists && ::access(target.c_str(), W_OK) != 0) throw cannot("create", what, filename, errno);

  std::string temporary;
  const int fd = create_temporary(target, exists ? &info : nullptr, temporary);
  if (fd < 0) throw cannot("create", what, filename, errno);
  StopSignals::remove_on_second_signal(temporary);
  const auto discard = [&] {
    ::unlink(temporary.c_str());
    StopSignals::keep_on_second_signal(temporary);
  };
  int error = 0;
  try {
    OutputBuffer buffer(fd);
    std::ostream file(&buffer);
    write(file);
    if (!buffer.flush_all()) error = buffer.error();
  } catch (...) {
    ::close(fd);
    discard();
    throw;
  }
  if (error == 0 && StopSignals::received() == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (StopSignals::received() != 0) {
    discard();
    stop_if_signalled();
  }
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) {
    discard();
    throw cannot("write", what, filename, error);
  }
  StopSignals::keep_on_second_signal(temporary);
  sync_folder(target);
}

}  // namespace richnull::batch
