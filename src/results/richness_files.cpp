/*
 * Reads saved results and observed files back as integer rows and folds them into a tally or into
 * a single observed row. Each file is opened through InputFile, as it is or gzip-compressed.
 * read_table then picks the plain or the delimited reader by the file's name. Every row goes to a
 * callback, so a results file of any length is counted without being kept. Missing rows, or a
 * second observed row, end the run with a RunError that names the file.
 */
#include "results/richness_files.h"

#include <istream>

#include "data/run_error.h"
#include "results/results_layout.h"
#include "results/richness_table.h"
#include "tables/data_format.h"
#include "tables/input_file.h"

namespace richnull {

namespace {

// These phrases name the file in every error message built here.
std::string results_source(const std::string& filename) { return "results file \"" + filename + "\""; }
std::string observed_source(const std::string& filename) { return "observed file \"" + filename + "\""; }

// Reads a results or observed file through read, as it is or gzip-compressed; a damaged
// compressed file stops the reading with its own message.
template <typename Read>
auto read_input(const std::string& filename, const char* what, Read read) {
  InputFile file(filename, what);
  std::istream in(&file.text());
  // Only badbit throws, so a failed read surfaces as an exception while the ordinary end of input
  // does not.
  in.exceptions(std::ios::badbit);
  return read(in);
}

// A results or observed file in the layout its name tells (out.csv.gz is a CSV file, as
// out.csv is); one that continues another (a
// part after the first) has no header.
void read_table(std::istream& in, const std::string& filename, const std::string& source,
                const std::vector<RichnessColumn>& columns, std::int32_t max_richness, bool with_header,
                const std::function<void(const std::vector<std::int32_t>&)>& on_row) {
  // A plain layout reads SAMPLE_i and GROUP_j words. The others take their separator from the same
  // RowFormat the writer uses, so reading and writing agree.
  const ResultsLayout layout = results_layout(uncompressed_name(filename));
  if (layout == ResultsLayout::plain) {
    if (with_header) {
      read_richness_table(in, source, columns, max_richness, on_row);
    } else {
      read_richness_rows(in, source, columns, max_richness, on_row);
    }
    return;
  }
  const char separator = row_format(layout).separator;
  if (with_header) {
    read_delimited_richness_table(in, source, columns, separator, max_richness, on_row);
  } else {
    read_delimited_richness_rows(in, source, columns, separator, max_richness, on_row);
  }
}

}  // namespace

ResultsTally read_results(std::istream& in, const std::string& filename, const std::vector<RichnessColumn>& columns,
                          std::int32_t max_richness) {
  ResultsTally tally(columns.size());
  const std::string source = results_source(filename);
  read_table(in, filename, source, columns, max_richness, true,
             [&](const std::vector<std::int32_t>& row) { tally.add(row); });
  // A file holding only its header counts as empty too.
  if (tally.rows() == 0) throw RunError(RunError::Problem::input_file, source + " holds no rows");
  return tally;
}

ResultsTally read_results_file(const std::string& filename, const std::vector<RichnessColumn>& columns,
                               std::int32_t max_richness) {
  return read_input(filename, "results file",
                    [&](std::istream& in) { return read_results(in, filename, columns, max_richness); });
}

ResultsTally read_results_files(const std::vector<std::string>& filenames, const std::vector<RichnessColumn>& columns,
                                std::int32_t max_richness) {
  ResultsTally tally(columns.size());
  // One tally and one callback serve every file, so the rows of all parts are counted together.
  const auto add = [&](const std::vector<std::int32_t>& row) { tally.add(row); };
  for (std::size_t i = 0; i < filenames.size(); ++i) {
    const std::string source = results_source(filenames[i]);
    read_input(filenames[i], "results file",
               [&](std::istream& in) { read_table(in, filenames[i], source, columns, max_richness, i == 0, add); });
  }
  if (tally.rows() == 0) {
    std::string sources = results_source(filenames.front());
    // Several files are named by their first and last, as in: results files "a.txt" ... "c.txt"
    // hold no rows.
    if (filenames.size() > 1) sources = "results files \"" + filenames.front() + "\" ... \"" + filenames.back() + "\"";
    throw RunError(RunError::Problem::input_file, sources + (filenames.size() > 1 ? " hold" : " holds") + " no rows");
  }
  return tally;
}

std::vector<std::int32_t> read_observed(std::istream& in, const std::string& filename,
                                        const std::vector<RichnessColumn>& columns, std::int32_t max_richness) {
  const std::string source = observed_source(filename);
  std::vector<std::int32_t> observed;
  std::uint64_t rows = 0;
  read_table(in, filename, source, columns, max_richness, true, [&](const std::vector<std::int32_t>& row) {
    // Counting inside the callback stops the read at the second row, rather than after the whole
    // file.
    if (++rows > 1)
      throw RunError(RunError::Problem::input_file, source + ", line 3: holds a second row; it must hold exactly one");
    observed = row;
  });
  // An observed file with a header but no row is refused like an empty one.
  if (rows == 0) throw RunError(RunError::Problem::input_file, source + " holds no row of observed richness");
  return observed;
}

std::vector<std::int32_t> read_observed_file(const std::string& filename, const std::vector<RichnessColumn>& columns,
                                             std::int32_t max_richness) {
  return read_input(filename, "observed file",
                    [&](std::istream& in) { return read_observed(in, filename, columns, max_richness); });
}

}  // namespace richnull
