#include "results/richness_files.h"

#include <fstream>

#include "data/run_error.h"
#include "results/richness_table.h"

namespace richnull {

namespace {

std::string resultssource(const std::string& filename) { return "results file \"" + filename + "\""; }
std::string observedsource(const std::string& filename) { return "observed file \"" + filename + "\""; }

std::ifstream openinput(const std::string& filename, const std::string& source) {
  std::ifstream in(filename);
  if (!in.is_open()) throw RunError(RunError::Problem::input_file, "cannot open " + source);
  return in;
}

}  // namespace

ResultsTally readresults(std::istream& in, const std::string& filename, const std::vector<RichnessColumn>& columns,
                         std::int32_t maxrichness) {
  ResultsTally tally(columns.size());
  const std::string source = resultssource(filename);
  readrichnesstable(in, source, columns, maxrichness, [&](const std::vector<std::int32_t>& row) { tally.add(row); });
  if (tally.rows() == 0) throw RunError(RunError::Problem::input_file, source + " holds no rows");
  return tally;
}

ResultsTally readresultsfile(const std::string& filename, const std::vector<RichnessColumn>& columns,
                             std::int32_t maxrichness) {
  std::ifstream in = openinput(filename, resultssource(filename));
  return readresults(in, filename, columns, maxrichness);
}

std::vector<std::int32_t> readobserved(std::istream& in, const std::string& filename,
                                       const std::vector<RichnessColumn>& columns, std::int32_t maxrichness) {
  const std::string source = observedsource(filename);
  std::vector<std::int32_t> observed;
  std::uint64_t rows = 0;
  readrichnesstable(in, source, columns, maxrichness, [&](const std::vector<std::int32_t>& row) {
    if (++rows > 1)
      throw RunError(RunError::Problem::input_file, source + ", line 3: holds a second row; it must hold exactly one");
    observed = row;
  });
  if (rows == 0) throw RunError(RunError::Problem::input_file, source + " holds no row of observed richness");
  return observed;
}

std::vector<std::int32_t> readobservedfile(const std::string& filename, const std::vector<RichnessColumn>& columns,
                                           std::int32_t maxrichness) {
  std::ifstream in = openinput(filename, observedsource(filename));
  return readobserved(in, filename, columns, maxrichness);
}

}  // namespace richnull
