/*
 * Writes and reads the run record kept beside a results file, and computes the data digest stored
 * in it. data_digest feeds section labels and values, in a fixed order, into an FNV-1a hash, so
 * both order and names affect the result. write_run_record emits the title and then one
 * "field\tvalue" line per field. read_run_record collects those lines into a map before parsing
 * the numeric fields.
 */
#include "results/run_record.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <istream>
#include <map>
#include <ostream>
#include <string_view>

#include "data/run_error.h"

namespace richnull {

namespace {

// FNV-1a over 64 bits: not a cryptographic digest, which nothing here needs, but one
// that any reordering or change of a byte moves.
class Digest {
 public:
  void add(std::string_view text) {
    for (const char c : text) {
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= prime;
    }
    // A separator after every field, so that ("ab", "c") and ("a", "bc") differ.
    hash_ ^= 0xffU;
    hash_ *= prime;
  }
  // Numbers are hashed as their decimal text, so each one also gets the trailing separator.
  void add(std::int64_t value) { add(std::to_string(value)); }
  std::string text() const {
    std::array<char, 17> hex{};
    std::snprintf(hex.data(), hex.size(), "%016llx", static_cast<unsigned long long>(hash_));
    return std::string("fnv1a64:") + hex.data();
  }

 private:
  static constexpr std::uint64_t prime = 0x100000001b3ULL;
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

template <typename Number>
bool parse_number(const std::string& text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string run_record_name(const std::string& results_file) { return results_file + ".run.tsv"; }

std::string data_digest(const DataSet& data, const std::vector<RichnessColumn>& columns) {
  Digest digest;
  // Each list starts with a section label, so a value that moves from one list to the next changes
  // the digest.
  digest.add("samples");
  for (const std::int64_t size : data.tmpfill) digest.add(size);
  digest.add("groups");
  for (const std::int32_t size : data.sitegroup) digest.add(size);
  digest.add("species");
  for (std::size_t s = 0; s < data.abund.size(); ++s) {
    // A species with no entry in name is hashed with an empty name, which keeps the digest defined
    // when name is shorter than abund.
    digest.add(s < data.name.size() ? data.name[s].sppname : std::string());
    digest.add(data.abund[s]);
  }
  digest.add("columns");
  for (const RichnessColumn& column : columns) digest.add(column.label);
  return digest.text();
}

void write_run_record(std::ostream& out, const RunRecord& record) {
  out << run_record_title << '\n'
      << "version\t" << record.version << '\n'
      << "method\t" << record.method << '\n'
      << "strategy\t" << record.strategy << '\n'
      << "seed\t" << record.seed << '\n'
      << "iterations\t" << record.iterations << '\n'
      << "part\t" << record.part << '/' << record.parts << '\n'
      << "holds\t" << record.first << '-' << record.end << '\n'
      << "memory\t" << record.memory << '\n'
      << "data\t" << record.data << '\n';
}

std::optional<RunRecord> read_run_record(std::istream& in, const std::string& source) {
  std::string line;
  // A missing or different first line yields nullopt rather than an error, which tells a file of
  // another kind apart from a damaged record.
  if (!std::getline(in, line) || line != run_record_title) return std::nullopt;
  std::map<std::string, std::string> fields;
  int number = 1;
  while (std::getline(in, line)) {
    ++number;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      throw RunError(RunError::Problem::input_file,
                     source + ", line " + std::to_string(number) + ": expected a field, a tab and its value");
    }
    // A repeated field keeps its last value, and the value is everything after the first tab,
    // including any further tabs.
    fields[line.substr(0, tab)] = line.substr(tab + 1);
  }
  RunRecord record;
  // operator[] inserts an empty string for an absent field, so a missing version or strategy reads
  // as empty. Method, seed and data must be non-empty.
  record.version = fields["version"];
  record.method = fields["method"];
  record.strategy = fields["strategy"];
  record.seed = fields["seed"];
  record.data = fields["data"];
  const std::string& part = fields["part"];
  const std::string& holds = fields["holds"];
  const std::size_t slash = part.find('/');
  const std::size_t dash = holds.find('-');
  // part and holds are split at the first '/' and '-': "2/4" gives part 2 of 4, and "100-200"
  // gives first 100 and end 200. Parsing stops at the first field that fails.
  const bool read = parse_number(fields["iterations"], record.iterations) && slash != std::string::npos &&
                    parse_number(part.substr(0, slash), record.part) &&
                    parse_number(part.substr(slash + 1), record.parts) && dash != std::string::npos &&
                    parse_number(holds.substr(0, dash), record.first) &&
                    parse_number(holds.substr(dash + 1), record.end) && parse_number(fields["memory"], record.memory);
  if (!read || record.method.empty() || record.seed.empty() || record.data.empty()) {
    throw RunError(RunError::Problem::input_file, source + ": a run record without its iterations, part, seed, " +
                                                      "method or data set; write it again by making the run again");
  }
  return record;
}

}  // namespace richnull
