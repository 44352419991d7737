#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "data/dataset.h"
#include "results/richness_columns.h"

namespace richnull {

// What made a results file, kept beside it as NAME.run.tsv so that a file can be traced
// to its run and checked before it is continued, joined or summarised: tab-separated
// lines of a field and its value after a first line that names the format.
struct RunRecord {
  std::string version;
  std::string method;    // fast or classic
  std::string strategy;  // the fast method's permutation or sequential; classic for the classic one
  std::string seed;
  std::int64_t iterations = 0;  // the whole run's -n
  std::int64_t part = 1;        // this file's share K of N
  std::int64_t parts = 1;
  std::int64_t first = 0;  // the iterations it holds, from first (counted from 0) to end
  std::int64_t end = 0;
  std::int64_t memory = 0;  // the memory budget in bytes; 0 for none
  std::string data;         // data_digest() of the data set as placed
};

// The record beside a results file: NAME.run.tsv.
std::string run_record_name(const std::string& results_file);

// A digest of the data set as it is placed: the sample sizes, the groups in order, the
// species' names and abundances, and the columns' names in the user's files, so that
// the same counts under other names, or in another order, give another digest.
std::string data_digest(const DataSet& data, const std::vector<RichnessColumn>& columns);

void write_run_record(std::ostream& out, const RunRecord& record);

// The record read from its text; nothing for text that is not one (an empty file, a
// file of another kind). Throws RunError naming source and line for a record whose
// field cannot be read.
std::optional<RunRecord> read_run_record(std::istream& in, const std::string& source);

// The first line of a record.
inline constexpr const char* run_record_title = "richnull-batch run record";

}  // namespace richnull
