// Every input ends in an accepted data set that the placement can use, or in one of the
// program's own messages; the precise reading accepts only what the plain one accepts,
// and reads it alike. Anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/limits.h"
#include "data/reader.h"
#include "data/run_error.h"

namespace {

using richnull::DataSet;
using richnull::Diagnosis;
using richnull::RunError;

// Aborting makes libFuzzer record the input as a crash, so every broken property ends the run at
// its first failure.
void require(bool holds) {
  if (!holds) std::abort();
}

// An empty vector counts as all non-negative.
template <typename Count>
bool allnonnegative(const std::vector<Count>& values) {
  for (const Count v : values) {
    if (v < 0) return false;
  }
  return true;
}

// Every addition happens in 64 bits whatever the element type, because the initial value is
// std::int64_t.
template <typename Count>
std::int64_t sum(const std::vector<Count>& values) {
  return std::accumulate(values.begin(), values.end(), std::int64_t{0});
}

// An accepted plain reading must have at most 700 sites and 6000 species. Its vector sizes must
// match their counts. The site sizes and the species abundances must sum to the same total, and
// the group sizes must fit within the sites.
void checkaccepted(const DataSet& data, const std::string& report) {
  require(data.actsites >= 0 && data.actsites <= 700);
  require(data.tmpfill.size() == static_cast<std::size_t>(data.actsites));
  require(allnonnegative(data.tmpfill) && sum(data.tmpfill) == data.totind2);
  require(data.groups >= 0 && data.groups <= data.actsites);
  require(data.sitegroup.size() == static_cast<std::size_t>(data.groups));
  require(allnonnegative(data.sitegroup) && sum(data.sitegroup) <= data.actsites);
  require(data.actspp >= 0 && data.actspp <= 6000);
  require(data.name.size() == static_cast<std::size_t>(data.actspp));
  require(data.abund.size() == static_cast<std::size_t>(data.actspp));
  require(allnonnegative(data.abund) && sum(data.abund) == data.totind);
  require(data.totind == data.totind2 && data.totind <= richnull::interactive_limits.individuals);
  for (const auto& record : data.name) {
    // Each species name must be non-empty and hold no whitespace character.
    require(!record.sppname.empty() && record.sppname.find_first_of(" \t\n\v\f\r") == std::string::npos);
  }
  // The report must be exactly the two-line message built from the species count and the total.
  require(report == std::to_string(data.actspp) +
                        "  species read from file.\ntotal abundance for all species combined is " +
                        std::to_string(data.totind) + "\n");
}

// message is head, a count from 1 to most in decimal, then tail.
bool counted(std::string_view message, std::string_view head, std::string_view tail, std::int64_t most) {
  // At least one digit must sit between head and tail. For example, "ERROR in reading abundance
  // for species 12.\nProgram terminated." with most 6000 yields digits "12", so k is 12 and the
  // result is true.
  if (message.size() <= head.size() + tail.size() || !message.starts_with(head) || !message.ends_with(tail)) {
    return false;
  }
  const std::string_view digits = message.substr(head.size(), message.size() - head.size() - tail.size());
  // The size check above guarantees at least one digit, so front() is safe. A leading zero or more
  // than five digits is refused, which also keeps k from overflowing.
  if (digits.size() > 5 || digits.front() == '0') return false;
  std::int64_t k = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    k = k * 10 + (c - '0');
  }
  return k <= most;
}

bool programmessage(const RunError& stop) {
  const std::string_view m = stop.what();
  // The totals message carries the two sums, so only its start and end are checked. Every other
  // message must match one of the fixed texts or counted forms.
  if (stop.problem() == RunError::Problem::totals_differ) {
    return m.starts_with(
               "Error - your sample abundances do not match the overall abundance\nSum of sample abundances = ") &&
           m.ends_with("\n\nPlease correct file data and re-run program");
  }
  return m == "ERROR in reading data for number of samples. Program terminated." ||
         m == "ERROR in number of groups read from file.\nMust be a number less than the number of samples.\n"
              "Program terminated." ||
         m == "ERROR in groups: the group sizes add up to more than the number of samples.\nProgram terminated." ||
         m == "No 'species' label in input file.  Program terminated." ||
         m == "ERROR: the data set holds more individuals than the program can place (at most 8333333).\n"
              "Program terminated." ||
         m == "ERROR: not enough memory for this data set.\nProgram terminated." ||
         counted(m, "ERROR in reading data for sample abundance ", ". Program terminated.", 700) ||
         counted(m, "ERROR in reading number of samples in group ", ".\nProgram terminated.", 700) ||
         counted(m, "ERROR in reading abundance for species ", ".\nProgram terminated.", 6000);
}

// Reads text in the given way; the data set when accepted.
std::optional<DataSet> read(const std::string& text, Diagnosis diagnosis, std::string& report) {
  std::istringstream in(text);
  std::ostringstream shown;
  try {
    DataSet data = richnull::parse_data(in, diagnosis, "fuzz");
    // report is set only after check_data succeeds, so a refused reading leaves the caller's
    // report as it was.
    richnull::check_data(data, shown, diagnosis, "fuzz");
    report = shown.str();
    return data;
  } catch (const RunError& stop) {
    const std::string_view m = stop.what();
    // A plain refusal must be one of the program's own messages, and a precise one must name the
    // file. Exceptions other than RunError are not caught here.
    require(diagnosis == Diagnosis::plain ? programmessage(stop) : m.starts_with("data file \"fuzz\""));
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string text(size, '\0');
  // memcpy is skipped for an empty input because bytes may then be null.
  if (size > 0) std::memcpy(text.data(), bytes, size);
  std::string report;
  // checkaccepted reads the plain report before the precise reading overwrites report.
  const std::optional<DataSet> plain = read(text, Diagnosis::plain, report);
  if (plain) checkaccepted(*plain, report);
  // The precise reading takes richnull-batch's wider limits: within the interactive
  // program's, it accepts only what the plain one does.
  const std::optional<DataSet> precise = read(text, Diagnosis::precise, report);
  // Margins are compared only when the precise data set fits the interactive limits. Then the
  // plain reading must also have accepted it. Names are not compared.
  if (precise && richnull::within(*precise, richnull::interactive_limits)) {
    require(plain && precise->tmpfill == plain->tmpfill && precise->sitegroup == plain->sitegroup &&
            precise->abund == plain->abund);
  }
  return 0;
}
