// BIOM 2.1 files, read with the HDF5 library.
#include <hdf5.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/run_error.h"
#include "tables/biom_readers.h"

namespace richnull {

namespace {

constexpr int free_list_bytes = 1 << 18;
// The library's buffer for converting values as they are read: 1 MiB by default, in use
// beside everything read so far.
constexpr std::size_t conversion_bytes = std::size_t{64} << 10;
// The metadata the library keeps of a file, by default 2 MiB and growing: the ids'
// text, once read, would stay there while the matrix is read.
constexpr std::size_t metadata_cache_bytes = std::size_t{64} << 10;
// The ids read at a time.
constexpr hsize_t slice_ids = 1024;

[[noreturn]] void stop(const std::string& source, const std::string& what) {
  throw RunError(RunError::Problem::table, source + ": " + what);
}

// An HDF5 identifier, closed when it goes.
class Handle {
 public:
  Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  Handle(Handle&&) = delete;
  Handle& operator=(Handle&&) = delete;
  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// The HDF5 file of a BIOM table and the paths in it.
class BiomFile {
 public:
  BiomFile(const std::string& path, const std::string& image, std::string source);

  bool has(const std::string& path) const;
  // Each value of a dataset of text, in order, given to take as a std::string_view and
  // read a slice at a time, so that the values are never all held at once; the values
  // of a dataset of numbers come as text.
  template <class Take>
  void each_string(const std::string& path, Take&& take) const;
  std::vector<std::string> strings(const std::string& path) const;
  // The values of a one-dimensional dataset.
  std::size_t value_count(const std::string& path) const;
  std::vector<double> doubles(const std::string& path) const;
  std::vector<std::int64_t> integers(const std::string& path) const;
  // A one-dimensional dataset read a slice at a time.
  class Slices;
  // The names of the members of a group.
  std::vector<std::string> members(const std::string& path) const;
  const std::string& source() const { return source_; }

 private:
  // The dataset at path, a one-dimensional array (size set), or a RunError.
  hid_t open_dataset(const std::string& path, hsize_t& size) const;
  // How a dataset is read: with a small conversion buffer.
  hid_t transfer() const { return transfer_.get(); }
  // A dataset of text, read as type; its values of fixed width, or of variable length
  // (width 0).
  struct TextDataset {
    hid_t dataset;
    hid_t space;
    hid_t type;
    std::size_t width;
    const std::string& path;
  };
  // Values [from, from + count) of a dataset of text, given to take.
  template <class Take>
  void read_text(const TextDataset& text, hsize_t from, hsize_t count, Take& take) const;

  std::string source_;
  Handle file_;
  Handle transfer_;
};

// The file at path, or the image of one in memory (path empty), which must outlive it.
hid_t open_hdf5(const std::string& path, const std::string& image, const std::string& source) {
  // Messages are the reader's own, not the library's stack traces.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  // The library keeps the blocks it frees for later use, without a bound by default:
  // as much as the largest arrays read, beside the cells they became.
  H5set_free_list_limits(free_list_bytes, free_list_bytes / 4, free_list_bytes, free_list_bytes / 4, free_list_bytes,
                         free_list_bytes / 4);
  hid_t id = -1;
  const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
  H5AC_cache_config_t cache{};
  cache.version = H5AC__CURR_CACHE_CONFIG_VERSION;
  if (H5Pget_mdc_config(access.get(), &cache) >= 0) {
    // A small cache of fixed size: everything is read once, from start to end.
    cache.set_initial_size = true;
    cache.initial_size = metadata_cache_bytes;
    cache.min_size = metadata_cache_bytes;
    cache.max_size = metadata_cache_bytes;
    cache.incr_mode = H5C_incr__off;
    cache.flash_incr_mode = H5C_flash_incr__off;
    cache.decr_mode = H5C_decr__off;
    H5Pset_mdc_config(access.get(), &cache);
  }
  if (path.empty()) {
    // A file in memory, read-only: the core driver on a copy of the image. It refuses a
    // name that exists on disk, and nothing can exist below /dev/null.
    if (H5Pset_fapl_core(access.get(), std::size_t{1} << 16, false) >= 0 &&
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): the library copies it, never writes it
        H5Pset_file_image(access.get(), const_cast<char*>(image.data()), image.size()) >= 0) {
      id = H5Fopen("/dev/null/image.biom", H5F_ACC_RDONLY, access.get());
    }
  } else {
    id = H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get());
  }
  if (id < 0) stop(source, "not a readable HDF5 file (a damaged or truncated BIOM 2.1 table?)");
  return id;
}

BiomFile::BiomFile(const std::string& path, const std::string& image, std::string source)
    : source_(std::move(source)),
      file_(open_hdf5(path, image, source_), H5Fclose),
      transfer_(H5Pcreate(H5P_DATASET_XFER), H5Pclose) {
  H5Pset_buffer(transfer_.get(), conversion_bytes, nullptr, nullptr);
}

bool BiomFile::has(const std::string& path) const {
  // Each step of the path must exist before the next is asked for.
  std::size_t from = 1;
  while (from <= path.size()) {
    const std::size_t slash = path.find('/', from);
    const std::string part = path.substr(0, slash);
    if (H5Lexists(file_.get(), part.c_str(), H5P_DEFAULT) <= 0) return false;
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  return true;
}

// The bytes of one chunk of a dataset stored in chunks, or 0.
std::size_t chunk_bytes(hid_t dataset) {
  const Handle layout(H5Dget_create_plist(dataset), H5Pclose);
  hsize_t chunk = 0;
  if (H5Pget_layout(layout.get()) != H5D_CHUNKED || H5Pget_chunk(layout.get(), 1, &chunk) != 1) return 0;
  const Handle stored(H5Dget_type(dataset), H5Tclose);
  return static_cast<std::size_t>(chunk) * H5Tget_size(stored.get());
}

hid_t BiomFile::open_dataset(const std::string& path, hsize_t& size) const {
  if (!has(path)) stop(source_, "not a BIOM 2.1 table: it has no " + path);
  // A cache of two chunks, which go first once read whole: a dataset is read from its
  // start to its end, a slice at a time, so a chunk is needed until the slice after it
  // starts, and never again. The library's default cache would hold a MiB of chunks for
  // each dataset; none at all would inflate a chunk again for each slice that meets it.
  const Handle access(H5Pcreate(H5P_DATASET_ACCESS), H5Pclose);
  H5Pset_chunk_cache(access.get(), H5D_CHUNK_CACHE_NSLOTS_DEFAULT, 0, 1.0);
  hid_t dataset = H5Dopen2(file_.get(), path.c_str(), access.get());
  if (dataset < 0) stop(source_, "not a BIOM 2.1 table: " + path + " is not a dataset");
  const std::size_t chunk = chunk_bytes(dataset);
  if (chunk > 0) {
    H5Dclose(dataset);
    H5Pset_chunk_cache(access.get(), H5D_CHUNK_CACHE_NSLOTS_DEFAULT, 2 * chunk, 1.0);
    dataset = H5Dopen2(file_.get(), path.c_str(), access.get());
    if (dataset < 0) stop(source_, "not a BIOM 2.1 table: " + path + " is not a dataset");
  }
  const Handle space(H5Dget_space(dataset), H5Sclose);
  if (H5Sget_simple_extent_ndims(space.get()) != 1) {
    H5Dclose(dataset);
    stop(source_, "not a BIOM 2.1 table: " + path + " is not a one-dimensional array");
  }
  H5Sget_simple_extent_dims(space.get(), &size, nullptr);
  return dataset;
}

// Frees the text the library allocated for a slice of variable-length strings, also
// when the slice's values are refused or the slice is read only in part.
class VariableStrings {
 public:
  VariableStrings(hid_t type, hid_t space, hid_t transfer, std::vector<char*>& values)
      : type_(type), space_(space), transfer_(transfer), values_(values) {}
  ~VariableStrings() { H5Dvlen_reclaim(type_, space_, transfer_, values_.data()); }
  VariableStrings(const VariableStrings&) = delete;
  VariableStrings& operator=(const VariableStrings&) = delete;
  VariableStrings(VariableStrings&&) = delete;
  VariableStrings& operator=(VariableStrings&&) = delete;

 private:
  hid_t type_;
  hid_t space_;
  hid_t transfer_;
  std::vector<char*>& values_;
};

template <class Take>
void BiomFile::read_text(const TextDataset& text, hsize_t from, hsize_t count, Take& take) const {
  const Handle memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
  std::vector<char*> pointers(text.width == 0 ? count : 0, nullptr);
  std::vector<char> fixed(text.width * count, '\0');
  void* const values = text.width == 0 ? static_cast<void*>(pointers.data()) : static_cast<void*>(fixed.data());
  std::optional<VariableStrings> owned;
  if (text.width == 0) owned.emplace(text.type, memory.get(), transfer(), pointers);
  if (H5Sselect_hyperslab(text.space, H5S_SELECT_SET, &from, nullptr, &count, nullptr) < 0 ||
      H5Dread(text.dataset, text.type, memory.get(), text.space, transfer(), values) < 0) {
    stop(source_, "cannot read " + text.path);
  }
  if (text.width == 0) {
    for (const char* value : pointers) take(std::string_view(value != nullptr ? value : ""));
    return;
  }
  for (hsize_t i = 0; i < count; ++i) {
    const std::string_view value(fixed.data() + i * text.width, text.width);
    take(value.substr(0, value.find('\0')));
  }
}

template <class Take>
void BiomFile::each_string(const std::string& path, Take&& take) const {
  hsize_t size = 0;
  const Handle dataset(open_dataset(path, size), H5Dclose);
  const Handle stored(H5Dget_type(dataset.get()), H5Tclose);
  const H5T_class_t kind = H5Tget_class(stored.get());
  if (kind == H5T_INTEGER || kind == H5T_FLOAT) {
    // A numeric metadata column: its values as text.
    for (const double number : doubles(path)) {
      std::ostringstream text;
      text.precision(15);
      text << number;
      take(std::string_view(text.str()));
    }
    return;
  }
  if (kind != H5T_STRING) stop(source_, "not a BIOM 2.1 table: " + path + " does not hold text");
  // The text type in memory must have the character set of the file's, UTF-8 as
  // biom-format writes it, or the library refuses to convert.
  const Handle text(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_cset(text.get(), H5Tget_cset(stored.get()));
  const bool variable = H5Tis_variable_str(stored.get()) > 0;
  const std::size_t width = variable ? 0 : H5Tget_size(stored.get());
  H5Tset_size(text.get(), variable ? H5T_VARIABLE : width);
  // Text of fixed length padded with zeros, not ended by one: an id as long as the
  // width keeps its last character.
  if (!variable) H5Tset_strpad(text.get(), H5T_STR_NULLPAD);
  const Handle space(H5Dget_space(dataset.get()), H5Sclose);
  const TextDataset read{dataset.get(), space.get(), text.get(), width, path};
  for (hsize_t from = 0; from < size; from += slice_ids) read_text(read, from, std::min(slice_ids, size - from), take);
}

std::size_t BiomFile::value_count(const std::string& path) const {
  hsize_t size = 0;
  const Handle dataset(open_dataset(path, size), H5Dclose);
  return static_cast<std::size_t>(size);
}

std::vector<std::string> BiomFile::strings(const std::string& path) const {
  std::vector<std::string> values;
  each_string(path, [&values](std::string_view value) { values.emplace_back(value); });
  return values;
}

std::vector<double> BiomFile::doubles(const std::string& path) const {
  hsize_t size = 0;
  const Handle dataset(open_dataset(path, size), H5Dclose);
  std::vector<double> values(size);
  if (size > 0 && H5Dread(dataset.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, transfer(), values.data()) < 0) {
    stop(source_, "not a BIOM 2.1 table: " + path + " does not hold numbers");
  }
  return values;
}

std::vector<std::int64_t> BiomFile::integers(const std::string& path) const {
  hsize_t size = 0;
  const Handle dataset(open_dataset(path, size), H5Dclose);
  const Handle stored(H5Dget_type(dataset.get()), H5Tclose);
  if (H5Tget_class(stored.get()) != H5T_INTEGER) stop(source_, "not a BIOM 2.1 table: " + path + " holds no integers");
  std::vector<std::int64_t> values(size);
  if (size > 0 && H5Dread(dataset.get(), H5T_NATIVE_INT64, H5S_ALL, H5S_ALL, transfer(), values.data()) < 0) {
    stop(source_, "cannot read " + path);
  }
  return values;
}

std::vector<std::string> BiomFile::members(const std::string& path) const {
  std::vector<std::string> names;
  if (!has(path)) return names;
  H5G_info_t info{};
  if (H5Gget_info_by_name(file_.get(), path.c_str(), &info, H5P_DEFAULT) < 0) return names;
  for (hsize_t i = 0; i < info.nlinks; ++i) {
    const ssize_t length =
        H5Lget_name_by_idx(file_.get(), path.c_str(), H5_INDEX_NAME, H5_ITER_INC, i, nullptr, 0, H5P_DEFAULT);
    if (length < 0) continue;
    std::string name(static_cast<std::size_t>(length) + 1, '\0');
    H5Lget_name_by_idx(file_.get(), path.c_str(), H5_INDEX_NAME, H5_ITER_INC, i, name.data(), name.size(), H5P_DEFAULT);
    name.resize(static_cast<std::size_t>(length));
    names.push_back(name);
  }
  return names;
}

// A one-dimensional dataset of numbers, read slice by slice in the type asked for, so that
// a matrix is never held beside the cells it becomes.
class BiomFile::Slices {
 public:
  Slices(const BiomFile& file, const std::string& path, hid_t memory_type, bool integers)
      : file_(file), path_(path), type_(memory_type), dataset_(file.open_dataset(path, size_), H5Dclose) {
    const Handle stored(H5Dget_type(dataset_.get()), H5Tclose);
    const H5T_class_t kind = H5Tget_class(stored.get());
    if (integers ? kind != H5T_INTEGER : kind != H5T_INTEGER && kind != H5T_FLOAT) {
      stop(file.source(),
           "not a BIOM 2.1 table: " + path + (integers ? " holds no integers" : " does not hold numbers"));
    }
  }
  hsize_t size() const { return size_; }
  // Values [from, from + count) into values.
  template <class T>
  void read(hsize_t from, hsize_t count, std::vector<T>& values) const {
    values.resize(count);
    if (count == 0) return;
    const Handle space(H5Dget_space(dataset_.get()), H5Sclose);
    const Handle memory(H5Screate_simple(1, &count, nullptr), H5Sclose);
    if (H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &from, nullptr, &count, nullptr) < 0 ||
        H5Dread(dataset_.get(), type_, memory.get(), space.get(), file_.transfer(), values.data()) < 0) {
      stop(file_.source(), "cannot read " + path_);
    }
  }

 private:
  const BiomFile& file_;
  std::string path_;
  hid_t type_;
  hsize_t size_ = 0;
  Handle dataset_;
};

// The start of each item's cells, which rise from 0 to the cells there are: a cell before
// the first item or after the last would be no item's, and dropped without a word.
void check_rising(const std::vector<std::int64_t>& indptr, std::size_t cells, const std::string& source,
                  const std::string& axis) {
  bool rising = indptr.front() == 0 && indptr.back() == static_cast<std::int64_t>(cells);
  for (std::size_t i = 0; rising && i + 1 < indptr.size(); ++i) rising = indptr[i] <= indptr[i + 1];
  if (!rising) {
    stop(source, "not a table of its ids: " + axis + "/matrix/indptr is not a rising series from 0 to the " +
                     std::to_string(cells) + " cells of its data");
  }
}

// The cells read from the matrix at a time: 96 KiB of indexes and counts.
constexpr hsize_t slice_cells = hsize_t{1} << 13;

// The compressed matrix of one axis: for each item of the outer axis (indptr), the
// indexes on the other axis and the counts, read a slice at a time. The indexes are read
// as 32-bit numbers: the library clamps a larger one to the largest, which is outside any
// table the program holds, and so refused as such.
void read_matrix(const BiomFile& file, TableBuilder& builder, bool by_sample, std::int64_t samples,
                 std::int64_t observations) {
  const std::string axis = by_sample ? "/sample" : "/observation";
  const std::vector<std::int64_t> indptr = file.integers(axis + "/matrix/indptr");
  const BiomFile::Slices indices(file, axis + "/matrix/indices", H5T_NATIVE_INT32, true);
  const BiomFile::Slices data(file, axis + "/matrix/data", H5T_NATIVE_DOUBLE, false);
  const std::int64_t outer = by_sample ? samples : observations;
  const std::int64_t inner = by_sample ? observations : samples;
  const std::string& source = file.source();
  if (static_cast<std::int64_t>(indptr.size()) != outer + 1) {
    stop(source, "not a table of its ids: " + axis + "/matrix/indptr holds " + std::to_string(indptr.size()) +
                     " values, and its " + std::to_string(outer) + (by_sample ? " samples" : " observations") +
                     " need " + std::to_string(outer + 1));
  }
  if (indices.size() != data.size()) {
    stop(source, "not a table of its ids: " + axis + "/matrix/indices and data differ in length (" +
                     std::to_string(indices.size()) + " and " + std::to_string(data.size()) + ")");
  }
  check_rising(indptr, data.size(), source, axis);
  const char* const inner_kind = by_sample ? " observations" : " samples";
  std::vector<std::int32_t> slice_indices;
  std::vector<double> slice_data;
  // The cells are those from the first item's start to the last one's end.
  const auto start = static_cast<hsize_t>(indptr.front());
  const auto end = static_cast<hsize_t>(indptr.back());
  hsize_t slice_from = start;
  hsize_t slice_end = start;
  std::int64_t i = 0;  // the item of the outer axis whose cells come
  for (hsize_t k = start; k < end; ++k) {
    if (k == slice_end) {
      slice_from = k;
      slice_end = std::min(end, k + slice_cells);
      indices.read(slice_from, slice_end - slice_from, slice_indices);
      data.read(slice_from, slice_end - slice_from, slice_data);
    }
    while (static_cast<hsize_t>(indptr[static_cast<std::size_t>(i) + 1]) <= k) ++i;
    const std::int64_t j = slice_indices[k - slice_from];
    if (j < 0 || j >= inner) {
      stop(source, "not a table of its ids: " + axis + "/matrix/indices holds " + std::to_string(j) + ", outside the " +
                       std::to_string(inner) + inner_kind);
    }
    const auto a = static_cast<std::int32_t>(i);
    const auto b = static_cast<std::int32_t>(j);
    add_biom_count(builder, source, by_sample ? a : b, by_sample ? b : a, slice_data[k - slice_from]);
  }
}

}  // namespace

BiomTable read_biom_hdf5(const std::string& path, const std::string& image, const std::string& source,
                         const std::string& metadata_column) {
  const BiomFile file(path, image, source);
  TableBuilder builder(source);
  // The ids go straight into the builder's lists, a slice at a time.
  const std::size_t observations = file.value_count("/observation/ids");
  builder.reserve_names(file.value_count("/sample/ids"), observations, false);
  file.each_string("/sample/ids", [&builder](std::string_view name) { builder.add_sample(name, {}, true); });
  file.each_string("/observation/ids", [&builder](std::string_view name) { builder.add_species(name, {}, true); });
  const bool by_sample = file.has("/sample/matrix/indptr");
  read_matrix(file, builder, by_sample, builder.samples(), builder.species());
  BiomTable result;
  result.table = builder.finish(0);
  const std::size_t samples = result.table.sample_names.size();
  if (metadata_column.empty()) return result;
  const std::string column = "/sample/metadata/" + metadata_column;
  if (metadata_column.find('/') != std::string::npos || !file.has(column)) {
    std::string known;
    for (const std::string& name : file.members("/sample/metadata")) {
      known += (known.empty() ? "\"" : ", \"") + name + "\"";
    }
    stop(source, "the samples' metadata has no column \"" + metadata_column + "\"" +
                     (known.empty() ? std::string(" (it has no columns)") : "; its columns are " + known));
  }
  result.sample_values = file.strings(column);
  if (result.sample_values.size() != samples) {
    stop(source, "the metadata column \"" + metadata_column + "\" holds " +
                     std::to_string(result.sample_values.size()) + " values for " + std::to_string(samples) +
                     " samples");
  }
  return result;
}

}  // namespace richnull
