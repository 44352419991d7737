#include "data/reader.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "data/limits.h"
#include "data/run_error.h"
#include "data/word_scanner.h"

namespace richnull {

namespace {

using Problem = RunError::Problem;

constexpr std::string_view bad_samples = "ERROR in reading data for number of samples. Program terminated.";

[[noreturn]] void stop(Problem problem, std::string_view body) { throw RunError(problem, std::string(body)); }

// Reads an integer that must be present and not negative, or stops with body.
std::int32_t read_count(WordScanner& scan, Problem problem, std::string_view body) {
  std::int32_t value = 0;
  if (scan.number(value) != WordScanner::Number::read || value < 0) stop(problem, body);
  return value;
}

void read_samples(WordScanner& scan, DataSet& data) {
  const std::int32_t actsites = read_count(scan, Problem::sample_count, bad_samples);
  if (actsites > max_samples) stop(Problem::sample_count, bad_samples);
  data.actsites = actsites;
  data.tmpfill.reserve(static_cast<std::size_t>(actsites));
  for (std::int32_t k = 1; k <= actsites; ++k) {
    const std::int32_t size =
        read_count(scan, Problem::sample_size,
                   "ERROR in reading data for sample abundance " + std::to_string(k) + ". Program terminated.");
    data.tmpfill.push_back(size);
    data.totind2 += size;
  }
}

void read_groups(WordScanner& scan, DataSet& data) {
  constexpr std::string_view bad_groups =
      "ERROR in number of groups read from file.\nMust be a number less than the number of samples.\n"
      "Program terminated.";
  const std::int32_t groups = read_count(scan, Problem::group_count, bad_groups);
  // As many groups as samples is accepted: every sample its own group.
  if (groups > data.actsites) stop(Problem::group_count, bad_groups);
  data.groups = groups;
  data.sitegroup.reserve(static_cast<std::size_t>(groups));
  std::int64_t grouped = 0;
  for (std::int32_t k = 1; k <= groups; ++k) {
    const std::int32_t size =
        read_count(scan, Problem::group_size,
                   "ERROR in reading number of samples in group " + std::to_string(k) + ".\nProgram terminated.");
    data.sitegroup.push_back(size);
    grouped += size;
  }
  // The group tally walks consecutive samples group by group: it must not run past the
  // last sample.
  if (grouped > data.actsites) {
    stop(Problem::groups_beyond_samples,
         "ERROR in groups: the group sizes add up to more than the number of samples.\nProgram terminated.");
  }
}

void read_species(WordScanner& scan, DataSet& data) {
  std::string sppname;
  while (data.actspp < max_species && scan.word(sppname)) {
    std::int32_t abund = 0;
    const WordScanner::Number read = scan.number(abund);
    // A last name with nothing after it is not a pair: no species and no message.
    if (read == WordScanner::Number::end) break;
    if (read == WordScanner::Number::unreadable || abund < 0) {
      stop(Problem::species_abundance,
           "ERROR in reading abundance for species " + std::to_string(data.actspp + 1) + ".\nProgram terminated.");
    }
    data.name.push_back(SppArray{sppname});
    data.abund.push_back(abund);
    data.totind += abund;
    ++data.actspp;
  }
}

}  // namespace

void check_data(const DataSet& data, std::ostream& report) {
  report << data.actspp << "  species read from file.\n"
         << "total abundance for all species combined is " << data.totind << '\n';
  if (data.totind2 != data.totind) {
    stop(Problem::totals_differ,
         "Error - your sample abundances do not match the overall abundance\n"
         "Sum of sample abundances = " +
             std::to_string(data.totind2) + "\n" + "Sum of species abundances = " + std::to_string(data.totind) + "\n" +
             "\nPlease correct file data and re-run program");
  }
  // The placement picks individuals by scaling draws just below 1 to the pool: beyond
  // this many it could never reach the last one.
  if (data.totind > max_individuals) {
    stop(Problem::too_many_individuals,
         "ERROR: the data set holds more individuals than the program can place (at most " +
             std::to_string(max_individuals) + ").\nProgram terminated.");
  }
}

DataSet parse_data(std::istream& text) {
  DataSet data;
  WordScanner scan(*text.rdbuf());
  std::string label;

  // Without a samples section the first word, whatever it is, is dropped.
  if (scan.word(label) && label == "samples") read_samples(scan, data);

  // A second word other than "groups" is read again as the species label.
  if (scan.word(label)) {
    if (label == "groups") {
      read_groups(scan, data);
    } else {
      scan.put_back(label);
    }
  }

  if (!scan.word(label) || label != "species") {
    stop(Problem::species_label, "No 'species' label in input file.  Program terminated.");
  }
  read_species(scan, data);
  return data;
}

DataSet read_data(const std::string& filein, std::ostream& report) {
  std::ifstream file(filein);
  if (!file.is_open()) {
    stop(Problem::data_file_unopenable, "ERROR: Data input file could not be openned.  Program terminated.");
  }
  DataSet data = parse_data(file);
  file.close();
  check_data(data, report);
  return data;
}

}  // namespace richnull
