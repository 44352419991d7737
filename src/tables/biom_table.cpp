/*
 * Reads a BIOM table from an input file or from bytes, choosing between the two encodings by the
 * HDF5 signature at their start. An HDF5 file that is not compressed is opened by name where it
 * lies. Any other input is read whole into memory, then handed over as an HDF5 image or parsed as
 * JSON. add_biom_count is the one gate through which both readers pass their counts.
 */
#include "tables/biom_table.h"

#include <cmath>
#include <iterator>
#include <sstream>
#include <utility>

#include "data/run_error.h"
#include "tables/biom_readers.h"

namespace richnull {

namespace {

constexpr std::string_view hdf5_signature = "\x89HDF\r\n\x1a\n";

// Counts beyond 2^53 are not all whole numbers in a double.
constexpr double max_exact_count = 9007199254740992.0;

}  // namespace

void add_biom_count(TableBuilder& builder, const std::string& source, std::int32_t sample, std::int32_t observation,
                    double value) {
  // A count of 0 adds nothing to the builder.
  if (value == 0) return;
  // The test is written negated so that NaN, which fails every comparison, is refused too: -1 and
  // 2.5 fail, while 3.0 is added as 3.
  if (!(value >= 0 && value <= max_exact_count && std::floor(value) == value)) {
    std::ostringstream shown;
    // Seventeen digits keep a value just off a whole number, such as 2.0000000000000004, from
    // showing as 2.
    shown.precision(17);
    shown << value;
    throw RunError(RunError::Problem::table,
                   source + " (sample \"" + builder.sample_name(sample) + "\", observation \"" +
                       builder.species_name(observation) + "\"): the count " + shown.str() +
                       " is not a whole number of individuals of 0 or more: richness nulls need counts, not "
                       "relative abundances or rarefied averages");
  }
  builder.add(sample, observation, static_cast<std::int64_t>(value), {});
}

BiomTable read_biom_bytes(const std::string& bytes, const std::string& source, const std::string& metadata_column) {
  if (bytes.starts_with(hdf5_signature)) return read_biom_hdf5("", bytes, source, metadata_column);
  return read_biom_json(bytes, source, metadata_column);
}

BiomTable read_biom(InputFile& file, const std::string& metadata_column) {
  const std::string& start = file.start(hdf5_signature.size());
  // An HDF5 file on disk is read where it is; a compressed one in memory.
  if (start.starts_with(hdf5_signature) && !file.compressed()) {
    return read_biom_hdf5(file.name(), "", file.name(), metadata_column);
  }
  // The whole text the file gives is held at once, as the HDF5 reader needs an image of it.
  std::string bytes((std::istreambuf_iterator<char>(&file.text())), std::istreambuf_iterator<char>());
  return read_biom_bytes(bytes, file.name(), metadata_column);
}

}  // namespace richnull
