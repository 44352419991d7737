/*
 * Checks that the files beside results files agree with this run: the run record of a resumed
 * file, the records of reused files or of joined parts, and the columns key of a plain file.
 * record_beside reads a record and difference compares two records field by field, reporting the
 * first disagreement so that the error can name both values. Each check throws RunError on a
 * mismatch. Files that cannot be checked only get a note on notes, and a null notes stream
 * silences those notes.
 */
#include "batch/run_checks.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>

#include "data/run_error.h"
#include "results/columns_key.h"
#include "results/results_layout.h"

namespace richnull::batch {

namespace {

using Problem = RunError::Problem;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The record beside a results file; nothing when there is none, or only the empty file
// a run locks before it writes the record.
std::optional<RunRecord> record_beside(const std::string& results_file) {
  // The record's name is derived from the results file's name, so moving one file without the
  // other loses the pairing.
  const std::string name = run_record_name(results_file);
  std::ifstream in(name, std::ios::binary);
  // A missing record is not an error here; each caller decides whether to note it.
  if (!in.is_open()) return std::nullopt;
  return read_run_record(in, "run record " + quoted(name));
}

std::string part_text(const RunRecord& record) {
  return std::to_string(record.part) + "/" + std::to_string(record.parts);
}

// The first field in which two records of one run differ, with its value in each;
// nothing when they are of one run. The part is compared only when asked.
// (cppcheck does not see field read through the optional that difference() returns.)
struct Difference {
  // cppcheck-suppress unusedStructMember
  std::string field;
  std::string found;
  std::string expected;
};

std::optional<Difference> difference(const RunRecord& found, const RunRecord& expected, bool compare_part) {
  // The order of this array decides which field is reported when several differ. The data set
  // comes first. When compare_part is false, the part entry holds two empty strings, which are
  // always equal.
  const std::array<Difference, 7> fields = {{
      {"data set", found.data, expected.data},
      {"method", found.method, expected.method},
      {"strategy", found.strategy, expected.strategy},
      {"seed", found.seed, expected.seed},
      {"-n", std::to_string(found.iterations), std::to_string(expected.iterations)},
      {"parts", std::to_string(found.parts), std::to_string(expected.parts)},
      {"part", compare_part ? part_text(found) : "", compare_part ? part_text(expected) : ""},
  }};
  for (const Difference& field : fields) {
    if (field.found != field.expected) return field;
  }
  return std::nullopt;
}

bool empty_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // A file that cannot be opened counts as empty, so a results file that is not there yet earns no
  // note.
  return !in.is_open() || in.peek() == std::ifstream::traits_type::eof();
}

std::string ordinal(std::size_t n) {
  std::string text = std::to_string(n);
  // 11 to 13 take "th" whatever their last digit: 112 gives "112th", and 22 gives "22nd".
  if (n % 100 >= 11 && n % 100 <= 13) return text.append("th");
  switch (n % 10) {
    case 1:
      return text.append("st");
    case 2:
      return text.append("nd");
    case 3:
      return text.append("rd");
    default:
      return text.append("th");
  }
}

}  // namespace

void check_resumed_record(const std::string& results_file, const RunRecord& run, std::ostream* notes) {
  const std::optional<RunRecord> found = record_beside(results_file);
  // Without a record, only the rows are checked. An empty file gets no note because there is
  // nothing to continue.
  if (!found) {
    if (notes != nullptr && !empty_file(results_file)) {
      *notes << "note: results file " << quoted(results_file) << " has no run record beside it; only its rows are "
             << "checked before it is continued\n"
             << std::flush;
    }
    return;
  }
  // The part is compared too, so a file written as another part of the same run is refused.
  if (const std::optional<Difference> different = difference(*found, run, true)) {
    throw RunError(Problem::input_file, "results file " + quoted(results_file) + " is not continued: its run record " +
                                            quoted(run_record_name(results_file)) + " has " + different->field + " " +
                                            different->found + ", this run " + different->field + " " +
                                            different->expected);
  }
}

void check_reused_records(const std::vector<std::string>& files, const std::string& digest, std::ostream* notes) {
  // records runs parallel to files: records[i] holds the record of files[i], or nothing.
  std::vector<std::optional<RunRecord>> records;
  std::vector<std::string> unchecked;
  for (const std::string& file : files) {
    records.push_back(record_beside(file));
    if (!records.back()) unchecked.push_back(file);
  }
  const RunRecord* first = nullptr;
  std::size_t first_at = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!records[i]) continue;
    const RunRecord& record = *records[i];
    // The digest is checked before anything else, so a file from another data set is reported as
    // such even when it holds the first record.
    if (record.data != digest) {
      throw RunError(Problem::input_file, "results file " + quoted(files[i]) +
                                              " was made from another data set: its run record says " + record.data +
                                              ", this data set is " + digest);
    }
    // The first file with a record becomes the reference. Later records are compared with it
    // without the part, because parts differ by design.
    if (first == nullptr) {
      first = &record;
      first_at = i;
      continue;
    }
    if (const std::optional<Difference> different = difference(record, *first, false)) {
      throw RunError(Problem::input_file, "results file " + quoted(files[i]) + " is of another run than " +
                                              quoted(files[first_at]) + ": " + different->field + " " +
                                              different->found + ", not " + different->expected);
    }
  }
  // Order and count are checked only when every file has a record, because records[i] is
  // dereferenced for each i below.
  if (first != nullptr && unchecked.empty()) {
    const auto parts = static_cast<std::size_t>(first->parts);
    const std::string order = "give its parts in order, 1/" + std::to_string(parts) + " to " + std::to_string(parts) +
                              "/" + std::to_string(parts) + ", each once";
    for (std::size_t i = 0; i < files.size(); ++i) {
      // Files are expected as parts 1, 2, and so on. A file of part 2/3 given first is reported as
      // part 2/3 that "comes 1st".
      if (static_cast<std::size_t>(records[i]->part) != i + 1) {
        throw RunError(Problem::input_file, "results file " + quoted(files[i]) + " is part " + part_text(*records[i]) +
                                                " of its run but comes " + ordinal(i + 1) + ": " + order);
      }
    }
    // Files 1/3 and 2/3 alone pass the loop above and are refused here.
    if (files.size() != parts) {
      throw RunError(Problem::input_file, "the results files are " + std::to_string(files.size()) + " of the " +
                                              std::to_string(parts) + " parts of their run: " + order);
    }
  }
  // Notes come after all the checks, so a run that throws writes none.
  for (const std::string& file : unchecked) {
    if (notes == nullptr) break;
    *notes << "note: results file " << quoted(file) << " has no run record beside it; its data set, seed and part "
           << "could not be checked\n"
           << std::flush;
  }
}

void check_columns_keys(const std::vector<std::string>& files, const std::vector<RichnessColumn>& columns,
                        const DataSet& data) {
  // If the first column has no label, no key was written to compare against.
  if (columns.empty() || columns.front().label.empty()) return;
  std::ostringstream expected_text;
  // The expected key is built once, and a fresh stream over its text is read for each file.
  write_columns_key(expected_text, columns, data);
  for (const std::string& file : files) {
    // Only a plain layout gets a key; .csv and .tsv files name their columns in the header.
    if (results_layout(file) != ResultsLayout::plain) continue;
    const std::string key = columns_key_name(file);
    std::ifstream in(key, std::ios::binary);
    if (!in.is_open()) continue;
    std::istringstream expected(expected_text.str());
    std::string found_line;
    std::string expected_line;
    // Lines are compared in step, starting at 1. A file that runs out before the other counts as a
    // difference and is shown as "nothing".
    for (int line = 1;; ++line) {
      const bool more_found = static_cast<bool>(std::getline(in, found_line));
      const bool more_expected = static_cast<bool>(std::getline(expected, expected_line));
      if (!more_found && !more_expected) break;
      if (more_found && more_expected && found_line == expected_line) continue;
      const auto shown = [](bool more, std::string text) {
        if (!more) return std::string("nothing");
        // Tabs appear as blanks in the message.
        std::replace(text.begin(), text.end(), '\t', ' ');
        return quoted(text);
      };
      throw RunError(Problem::input_file,
                     "columns key " + quoted(key) + ", line " + std::to_string(line) + ": " +
                         shown(more_found, found_line) + ", but this table and its groups give " +
                         shown(more_expected, expected_line) +
                         ": the results were made from another table, groups file or order of its samples");
    }
  }
}

}  // namespace richnull::batch
