#include "data/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "data/data_messages.h"
#include "data/limits.h"
#include "data/run_error.h"
#include "data/word_scanner.h"

namespace richnull {

namespace {

using Problem = RunError::Problem;

constexpr std::string_view bad_samples = "ERROR in reading data for number of samples. Program terminated.";

const DataLimits& limits_of(Diagnosis diagnosis) {
  return diagnosis == Diagnosis::precise ? batch_limits : interactive_limits;
}

// More individuals than the placements can take; total is what the file holds, or, when
// the sum went beyond 64 bits, nothing.
[[noreturn]] void too_many_individuals(Diagnosis diagnosis, const std::string& filein,
                                       std::optional<std::int64_t> total) {
  const std::string most = std::to_string(limits_of(diagnosis).individuals);
  if (diagnosis == Diagnosis::plain) {
    throw RunError(Problem::too_many_individuals,
                   "ERROR: the data set holds more individuals than the program can place (at most " + most +
                       ").\nProgram terminated.");
  }
  const std::string held =
      total ? std::to_string(*total) + " individuals are"
            : "the individuals add up to more than " + std::to_string(std::numeric_limits<std::int64_t>::max()) + ",";
  throw RunError(Problem::too_many_individuals,
                 "data file \"" + filein + "\": " + held + " more than the " + most + " the program can place");
}

// One data file being read: the scanner, and how a stop is told.
class Reading {
 public:
  Reading(std::istream& text, Diagnosis diagnosis, const std::string& name)
      : scan(*text.rdbuf(), diagnosis == Diagnosis::precise ? max_line_length : 0),
        precise(diagnosis == Diagnosis::precise),
        limits(limits_of(diagnosis)),
        filein(name) {}

  // Stops the run: with the interactive program's body, or with the precise message.
  // Reading that was cut short is the cause of whatever followed, so it is told first.
  [[noreturn]] void stop(Problem problem, std::string_view plain, const std::string& message) const {
    if (scan.cut() != WordScanner::Cut::none) stop_at_cut();
    throw RunError(problem, precise ? message : std::string(plain));
  }
  [[noreturn]] void stop_at_cut() const {
    if (precise) throw RunError(Problem::data_file_unopenable, cut_message(scan, filein));
    // The interactive program has a message for a file it cannot read; a word that
    // would not end is what running out of memory would have stopped.
    if (scan.cut() == WordScanner::Cut::read_error) {
      throw RunError(Problem::data_file_unopenable,
                     "ERROR: Data input file could not be openned.  Program terminated.");
    }
    throw out_of_memory();
  }

  WordScanner scan;
  const bool precise;
  const DataLimits& limits;
  const std::string& filein;
};

// Reads an integer that must be present, not negative and within the limits' numbers, or
// stops with body; expected says what the number stands for, in precise messages.
std::int64_t read_count(Reading& reading, Problem problem, std::string_view body, const std::string& expected) {
  std::int64_t value = 0;
  const WordScanner::Number read = reading.scan.number(value, reading.limits.number);
  const bool whole = !reading.precise || reading.scan.number_ends_word();
  if (read != WordScanner::Number::read || value < 0 || !whole) {
    reading.stop(problem, body, number_message(reading.scan, read, value, reading.filein, expected));
  }
  return value;
}

// Adds a count to a sum of counts. Each count is at most 2^62, so only a sum beyond every
// limit of individuals can overflow: it stops with the message of too many.
void add_individuals(const Reading& reading, std::int64_t& sum, std::int64_t count) {
  if (count > std::numeric_limits<std::int64_t>::max() - sum) {
    too_many_individuals(reading.precise ? Diagnosis::precise : Diagnosis::plain, reading.filein, std::nullopt);
  }
  sum += count;
}

// Room reserved for the numbers a file announces: a file that announces a billion samples
// and holds three must not claim gigabytes before it has been read.
std::size_t reserved(std::int64_t announced) {
  constexpr std::int64_t most_reserved = std::int64_t{1} << 16;
  return static_cast<std::size_t>(std::min(announced, most_reserved));
}

void read_samples(Reading& reading, DataSet& data) {
  const std::int64_t actsites = read_count(reading, Problem::sample_count, bad_samples, "the number of samples");
  if (actsites > reading.limits.samples) {
    reading.stop(Problem::sample_count, bad_samples,
                 data_message(reading.filein, reading.scan.line(),
                              std::to_string(actsites) + " samples are more than the " +
                                  std::to_string(reading.limits.samples) + " the program takes"));
  }
  data.actsites = static_cast<std::int32_t>(actsites);
  data.tmpfill.reserve(reserved(actsites));
  for (std::int32_t k = 1; k <= data.actsites; ++k) {
    const std::int64_t size =
        read_count(reading, Problem::sample_size,
                   "ERROR in reading data for sample abundance " + std::to_string(k) + ". Program terminated.",
                   "the size of sample " + std::to_string(k));
    data.tmpfill.push_back(size);
    add_individuals(reading, data.totind2, size);
  }
}

void read_groups(Reading& reading, DataSet& data) {
  constexpr std::string_view bad_groups =
      "ERROR in number of groups read from file.\nMust be a number less than the number of samples.\n"
      "Program terminated.";
  const std::int64_t groups = read_count(reading, Problem::group_count, bad_groups, "the number of groups");
  // As many groups as samples is accepted: every sample its own group.
  if (groups > data.actsites) {
    reading.stop(Problem::group_count, bad_groups,
                 data_message(reading.filein, reading.scan.line(),
                              std::to_string(groups) + " groups are more than the " + std::to_string(data.actsites) +
                                  " samples"));
  }
  data.groups = static_cast<std::int32_t>(groups);
  data.sitegroup.reserve(reserved(groups));
  std::int64_t grouped = 0;
  for (std::int32_t k = 1; k <= data.groups; ++k) {
    const std::int64_t size =
        read_count(reading, Problem::group_size,
                   "ERROR in reading number of samples in group " + std::to_string(k) + ".\nProgram terminated.",
                   "the size of group " + std::to_string(k));
    // A group larger than all samples is refused below; kept within them, the sizes fit
    // 32 bits and their sum cannot overflow.
    const std::int64_t kept = std::min<std::int64_t>(size, data.actsites);
    data.sitegroup.push_back(static_cast<std::int32_t>(kept));
    grouped += size > data.actsites ? kept + 1 : kept;
  }
  // The group tally walks consecutive samples group by group: it must not run past the
  // last sample.
  if (grouped > data.actsites) {
    reading.stop(Problem::groups_beyond_samples,
                 "ERROR in groups: the group sizes add up to more than the number of samples.\nProgram terminated.",
                 data_message(reading.filein, reading.scan.line(),
                              "the group sizes add up to " + std::to_string(grouped) + ", more than the " +
                                  std::to_string(data.actsites) + " samples"));
  }
}

void read_species(Reading& reading, DataSet& data) {
  std::string sppname;
  while (data.actspp < reading.limits.species && reading.scan.word(sppname)) {
    const std::string expected =
        "the abundance of species " + std::to_string(data.actspp + 1) + " (\"" + sppname + "\")";
    std::int64_t abund = 0;
    const WordScanner::Number read = reading.scan.number(abund, reading.limits.number);
    // A last name with nothing after it is not a pair: no species and no message, except
    // where messages are precise.
    if (read == WordScanner::Number::end && !reading.precise) break;
    if (read != WordScanner::Number::read || abund < 0 || (reading.precise && !reading.scan.number_ends_word())) {
      reading.stop(
          Problem::species_abundance,
          "ERROR in reading abundance for species " + std::to_string(data.actspp + 1) + ".\nProgram terminated.",
          number_message(reading.scan, read, abund, reading.filein, expected));
    }
    data.name.push_back(SppArray{sppname});
    data.abund.push_back(abund);
    add_individuals(reading, data.totind, abund);
    ++data.actspp;
  }
  if (reading.scan.cut() != WordScanner::Cut::none) reading.stop_at_cut();
}

// The word after the samples (and groups) sections, which must be "species".
void read_species_label(Reading& reading, const DataSet& data, bool grouped) {
  constexpr std::string_view no_label = "No 'species' label in input file.  Program terminated.";
  std::string label;
  const bool found = reading.scan.word(label);
  if (found && label == "species") return;
  const std::string expected =
      grouped ? R"("species" after the groups section)"
              : R"("groups" or "species" after the samples section ()" + std::to_string(data.actsites) + " sizes)";
  reading.stop(Problem::species_label, no_label, label_message(reading.scan, found, label, reading.filein, expected));
}

}  // namespace

void check_data(const DataSet& data, std::ostream& report, Diagnosis diagnosis, const std::string& filein) {
  const bool precise = diagnosis == Diagnosis::precise;
  report << data.actspp << "  species read from file.\n"
         << "total abundance for all species combined is " << data.totind << '\n';
  if (data.totind2 != data.totind) {
    throw RunError(Problem::totals_differ,
                   precise
                       ? "data file \"" + filein + "\": the sample sizes add up to " + std::to_string(data.totind2) +
                             ", the abundances to " + std::to_string(data.totind) + "; the two must be equal"
                       : "Error - your sample abundances do not match the overall abundance\n"
                         "Sum of sample abundances = " +
                             std::to_string(data.totind2) + "\n" + "Sum of species abundances = " +
                             std::to_string(data.totind) + "\n" + "\nPlease correct file data and re-run program");
  }
  if (data.totind > limits_of(diagnosis).individuals) too_many_individuals(diagnosis, filein, data.totind);
}

DataSet parse_data(std::istream& text, Diagnosis diagnosis, const std::string& filein) {
  DataSet data;
  Reading reading(text, diagnosis, filein);
  std::string label;

  // Without a samples section the first word, whatever it is, is dropped; a precise
  // reading requires the section.
  const bool found = reading.scan.word(label);
  if (found && label == "samples") {
    read_samples(reading, data);
  } else if (reading.precise) {
    reading.stop(Problem::sample_count, "", first_word_message(reading.scan, found, label, filein));
  }

  // A second word other than "groups" is read again as the species label.
  bool grouped = false;
  if (reading.scan.word(label)) {
    if (label == "groups") {
      read_groups(reading, data);
      grouped = true;
    } else {
      reading.scan.put_back(label);
    }
  }

  read_species_label(reading, data, grouped);
  read_species(reading, data);
  return data;
}

DataSet read_data(const std::string& filein, std::ostream& report, Diagnosis diagnosis) {
  std::ifstream file(filein);
  if (!file.is_open()) {
    const std::error_code reason(errno, std::generic_category());
    throw RunError(Problem::data_file_unopenable,
                   diagnosis == Diagnosis::precise
                       ? "cannot open data file \"" + filein + "\": " + reason.message()
                       : "ERROR: Data input file could not be openned.  Program terminated.");
  }
  DataSet data = parse_data(file, diagnosis, filein);
  file.close();
  check_data(data, report, diagnosis, filein);
  return data;
}

}  // namespace richnull
