/*
 * Makes a uniquely named folder with mkdtemp and deletes its whole tree when the object is
 * destroyed; write, read and exists take file names relative to that folder.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace richnull::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "richnull-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& contents) const {
  const auto file = path_ / name;
  // The temporary stream is flushed and closed at the end of this statement.
  std::ofstream(file, std::ios::binary) << contents;
  return file.string();
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

}  // namespace richnull::testing
