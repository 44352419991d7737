#include "tables/table_report.h"

#include <ostream>
#include <vector>

namespace richnull {

namespace {

// The most names one line of the report lists.
constexpr std::size_t listed_names = 10;

std::string plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void report_empty(std::ostream& report, const std::vector<std::string>& names, const std::string& what) {
  if (names.empty()) return;
  report << what << ", kept: ";
  for (std::size_t k = 0; k < names.size() && k < listed_names; ++k)
    report << (k > 0 ? ", \"" : "\"") << names[k] << '"';
  if (names.size() > listed_names) report << " and " << names.size() - listed_names << " more";
  report << '\n';
}

}  // namespace

void report_table(std::ostream& report, const CommunityTable& table, const TableData& data,
                  const std::string& groups_source) {
  report << table.source << ": " << plural(table.sample_names.size(), "sample", "samples") << ", "
         << std::to_string(table.species_names.size()) << " species";
  if (!groups_source.empty()) {
    report << "; " << plural(data.group_names.size(), "group", "groups") << " from " << groups_source;
  }
  report << '\n';
  std::vector<std::string> empty_species;
  for (std::size_t s = 0; s < data.data.abund.size(); ++s) {
    if (data.data.abund[s] == 0) empty_species.push_back(table.species_names[s]);
  }
  std::vector<std::string> empty_samples;
  for (std::size_t i = 0; i < data.data.tmpfill.size(); ++i) {
    if (data.data.tmpfill[i] == 0) empty_samples.push_back(data.sample_names[i]);
  }
  report_empty(report, empty_species,
               std::to_string(empty_species.size()) + " species with no individuals in any sample");
  report_empty(report, empty_samples, plural(empty_samples.size(), "sample", "samples") + " with no individuals");
}

}  // namespace richnull
