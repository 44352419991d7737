/*
 * Writes a table's size and grouping to the report, then lists the species and samples whose
 * totals are zero. Separately, it builds a warning when a table looks as if it was read with
 * samples and taxa swapped. The warning rests on two signs: sample names that look like taxon
 * identifiers, and far more samples than species.
 */
#include "tables/table_report.h"

#include <algorithm>
#include <cstdint>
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
  // At most ten names are listed. For example, 13 empty samples print ten names followed by " and
  // 3 more".
  for (std::size_t k = 0; k < names.size() && k < listed_names; ++k)
    report << (k > 0 ? ", \"" : "\"") << names[k] << '"';
  if (names.size() > listed_names) report << " and " << names.size() - listed_names << " more";
  report << '\n';
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool base(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T'; }

// A name looks like a taxon when it contains an OTU or ASV marker, starts with a rank or domain
// prefix, is exactly 32 lowercase hex digits, or is at least 20 letters long with every letter one
// of A, C, G or T.
bool looks_like_taxon(const std::string& name) {
  for (const char* part : {"OTU", "Otu", "otu", "ASV", "asv"}) {
    if (name.find(part) != std::string::npos) return true;
  }
  for (const char* prefix : {"k__", "d__", "p__", "g__", "Bacteria", "Archaea"}) {
    if (name.starts_with(prefix)) return true;
  }
  if (name.size() == 32 && std::all_of(name.begin(), name.end(), hex_digit)) return true;
  return name.size() >= 20 && std::all_of(name.begin(), name.end(), base);
}

// A table this much wider than tall has taxa as rows.
constexpr std::int32_t transposed_ratio = 4;
constexpr std::int32_t transposed_samples = 100;

}  // namespace

std::string transposed_warning(const CommunityTable& table, bool species_rows) {
  const auto like_taxa =
      static_cast<std::size_t>(std::count_if(table.sample_names.begin(), table.sample_names.end(), looks_like_taxon));
  // Names count as a sign only when there are at least three samples and more than half of them
  // look like taxa.
  const bool named = table.samples() >= 3 && 2 * like_taxa > table.sample_names.size();
  // For example, 400 samples and 90 species fit the shape, since 400 ≥ 100 and 400 ≥ 360. With 101
  // species they do not, since 4 × 101 = 404 > 400.
  const bool shaped = table.samples() >= transposed_samples && table.samples() >= transposed_ratio * table.species();
  if (!named && !shaped) return {};
  std::string why = std::to_string(table.samples()) + " samples and " + std::to_string(table.species()) + " species";
  if (named) why += ", and samples named like taxa (\"" + table.sample_names.front() + "\", ...)";
  // The advice names the other layout from the one used to read the table: a table read with taxa
  // as rows is told about sites-rows.
  return "warning: " + table.source + " holds " + why +
         (species_rows ? ": if its rows are the samples and its columns the taxa, give --format sites-rows\n"
                       : ": if its rows are the taxa and its columns the samples, give --format species-rows\n");
}

void report_table(std::ostream& report, const CommunityTable& table, const TableData& data,
                  const std::string& groups_source) {
  report << table.source << ": " << plural(table.sample_names.size(), "sample", "samples") << ", "
         << std::to_string(table.species_names.size()) << " species";
  if (!groups_source.empty()) {
    report << "; " << plural(data.group_names.size(), "group", "groups") << " from " << groups_source;
  }
  report << '\n';
  std::vector<std::string> empty_species;
  // Species abundances keep the table's species order, so empty species take their names from the
  // table. Sample totals follow the data set's order, so empty samples take their names from
  // data.sample_names.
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
