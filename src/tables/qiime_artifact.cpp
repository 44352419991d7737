/*
 * Opens a QIIME 2 artifact with libzip, checks that its metadata.yaml declares a feature table of
 * counts, and parses the BIOM entry from memory. Archive owns the zip handle and can be neither
 * copied nor moved, so the handle is discarded exactly once. Its find locates an entry under any
 * top-level folder, and its read loads a whole entry. Every failing step throws RunError prefixed
 * with the archive's path.
 */
#include "tables/qiime_artifact.h"

#include <zip.h>

#include <cstdint>
#include <string>
#include <utility>

#include "data/run_error.h"

namespace richnull {

namespace {

[[noreturn]] void stop(const std::string& source, const std::string& what) {
  throw RunError(RunError::Problem::table, source + ": " + what);
}

constexpr std::string_view table_type = "FeatureTable[Frequency]";

class Archive {
 public:
  explicit Archive(const std::string& path) : path_(path) {
    int error = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive_ == nullptr) {
      zip_error_t reason;
      // zip_open gives only an error code. The code is turned into a message through a
      // zip_error_t, which must be finalised after use.
      zip_error_init_with_code(&reason, error);
      const std::string why = zip_error_strerror(&reason);
      zip_error_fini(&reason);
      stop(path, "not a QIIME 2 artifact, which is a zip archive (" + why + ")");
    }
  }
  // zip_discard closes the archive without writing anything, which suits an archive opened
  // read-only.
  ~Archive() { zip_discard(archive_); }
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  Archive(Archive&&) = delete;
  Archive& operator=(Archive&&) = delete;

  // The name of the entry that is the artifact's path within its UUID folder, or empty.
  std::string find(const std::string& inner) const {
    const zip_int64_t entries = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < entries; ++i) {
      const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0);
      if (name == nullptr) continue;
      const std::string_view text = name;
      const std::size_t slash = text.find('/');
      // Matches an entry exactly one folder deep whose remainder equals inner, such as
      // "abc/data/feature-table.biom" for "data/feature-table.biom". Top-level entries and entries
      // starting with a slash are skipped, and the first match wins.
      if (slash != std::string_view::npos && slash > 0 && text.substr(slash + 1) == inner) return std::string(text);
    }
    return {};
  }

  std::string read(const std::string& name) const {
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The entry's size is needed up front to allocate the whole string, so an entry whose size
    // libzip cannot report is refused.
    if (zip_stat(archive_, name.c_str(), 0, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) {
      stop(path_, "cannot read " + name + " in the archive");
    }
    zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
    if (file == nullptr) stop(path_, "cannot read " + name + " in the archive: " + zip_strerror(archive_));
    std::string bytes(stat.size, '\0');
    const zip_int64_t got = zip_fread(file, bytes.data(), bytes.size());
    // The result is checked before the entry is closed, so the entry is closed even when the read
    // came up short.
    const bool complete = got == static_cast<zip_int64_t>(bytes.size());
    zip_fclose(file);
    if (!complete) stop(path_, "cannot read " + name + " in the archive: it is damaged or truncated");
    return bytes;
  }

 private:
  std::string path_;
  zip_t* archive_ = nullptr;
};

// The type an artifact's metadata.yaml gives: its line "type: ...".
std::string artifact_type(const std::string& yaml) {
  std::size_t from = 0;
  while (from < yaml.size()) {
    const std::size_t end = std::min(yaml.find('\n', from), yaml.size());
    const std::string_view line = std::string_view(yaml).substr(from, end - from);
    if (line.starts_with("type:")) {
      // Strips spaces and single or double quotes from both ends, and a carriage return from the
      // end. So "type: 'FeatureTable[Frequency]'" gives FeatureTable[Frequency].
      std::string_view value = line.substr(5);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\'' || value.front() == '"'))
        value.remove_prefix(1);
      while (!value.empty() &&
             (value.back() == ' ' || value.back() == '\r' || value.back() == '\'' || value.back() == '"'))
        value.remove_suffix(1);
      return std::string(value);
    }
    from = end + 1;
  }
  return {};
}

}  // namespace

BiomTable read_qiime_artifact(const std::string& path, const std::string& metadata_column) {
  const Archive archive(path);
  const std::string metadata = archive.find("metadata.yaml");
  if (metadata.empty()) stop(path, "not a QIIME 2 artifact: the archive holds no UUID/metadata.yaml");
  const std::string type = artifact_type(archive.read(metadata));
  if (type != table_type) {
    stop(path, "a QIIME 2 artifact of type " + (type.empty() ? std::string("(none given)") : type) +
                   "; richnull-batch reads " + std::string(table_type) + ", a feature table of counts");
  }
  const std::string table = archive.find("data/feature-table.biom");
  if (table.empty()) stop(path, "the artifact holds no data/feature-table.biom");
  return read_biom_bytes(archive.read(table), path, metadata_column);
}

}  // namespace richnull
