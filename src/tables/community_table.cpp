/*
 * Collects a community table's names and non-zero cells while a reader walks a file, then puts the
 * cells in order on finish. NameIndex maps a name to the index of its first appearance.
 * TableBuilder keeps names, their text positions and cells in one CommunityTable. Along the way it
 * rejects empty or forbidden repeated names and keeps the running total within max_table_count. It
 * also notes whether the cells came in strictly rising (sample, species) order. finish comes after
 * every name and cell and moves the table out of the builder.
 */
#include "tables/community_table.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "data/run_error.h"
#include "tables/count_cell.h"

namespace richnull {

std::int32_t NameIndex::find(const std::string& name) const {
  const auto found = index_.find(name);
  return found == index_.end() ? -1 : found->second;
}

// try_emplace inserts only a new name and gives it the current size as its index, so indexes run
// 0, 1, 2 in order of first appearance; a repeated name returns its first index with false.
std::pair<std::int32_t, bool> NameIndex::add(const std::string& name) {
  const auto [place, added] = index_.try_emplace(name, size());
  return {place->second, added};
}

std::string cell_message(const std::string& source, TextPosition at, std::string_view sample, std::string_view species,
                         const std::string& what) {
  std::string message = where(source, at) + " (sample \"";
  message += sample;
  message += "\", species \"";
  message += species;
  message += "\"): ";
  message += what;
  return message;
}

TableBuilder::TableBuilder(std::string source) : max_total_(max_table_count) { table_.source = std::move(source); }

std::int32_t TableBuilder::add_name(std::string_view name, TextPosition at, bool unique, bool sample) {
  const char* const what = sample ? "sample" : "species";
  if (name.empty()) {
    throw RunError(RunError::Problem::table, where(table_.source, at) + ": the " + what + " name is empty");
  }
  NameSlots& index = sample ? samples_ : species_;
  std::vector<std::string>& names = sample ? table_.sample_names : table_.species_names;
  const std::int32_t known = index.find(name);
  // With unique unset, a repeated name maps to the same sample or species, as the rows of a long
  // table name them again; with it set, the message points at both places.
  if (known >= 0) {
    if (unique) {
      const auto first = static_cast<std::size_t>(known);
      const TextPosition first_at = sample ? table_.sample_position(first) : table_.species_position(first);
      throw RunError(RunError::Problem::table, where(table_.source, at) + ": the " + what + " name \"" +
                                                   std::string(name) + "\" is given twice (also at " +
                                                   where(table_.source, first_at) + ")");
    }
    return known;
  }
  // Indexes are int32_t, so the list stops before one would pass the int32_t maximum; nothing is
  // added to the list or the index when this throws.
  if (names.size() == static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw RunError(RunError::Problem::table,
                   where(table_.source, at) + ": more " + what + " than the program can hold");
  }
  names.emplace_back(name);
  // Positions are kept only for names standing on a line. The resize first gives earlier names
  // without one empty positions, so the vector ends at the last positioned name.
  if (at.line != 0) {
    std::vector<TextPosition>& places = sample ? table_.sample_at : table_.species_at;
    places.resize(names.size() - 1);
    places.push_back(at);
  }
  index.add_last();
  return static_cast<std::int32_t>(names.size() - 1);
}

std::int32_t TableBuilder::add_sample(std::string_view name, TextPosition at, bool unique) {
  return add_name(name, at, unique, true);
}

std::int32_t TableBuilder::add_species(std::string_view name, TextPosition at, bool unique) {
  return add_name(name, at, unique, false);
}

void TableBuilder::reserve_names(std::size_t samples, std::size_t species, bool on_lines) {
  // Each reserve is the current size plus the names still to come, so a second call adds room
  // instead of replacing it.
  table_.sample_names.reserve(table_.sample_names.size() + samples);
  samples_.reserve(table_.sample_names.size() + samples);
  table_.species_names.reserve(table_.species_names.size() + species);
  species_.reserve(table_.species_names.size() + species);
  if (!on_lines) return;
  table_.sample_at.reserve(table_.sample_names.size() + samples);
  table_.species_at.reserve(table_.species_names.size() + species);
}

void TableBuilder::total_overflow(std::int32_t sample, std::int32_t species, TextPosition at) const {
  throw RunError(RunError::Problem::table,
                 cell_message(table_.source, at, sample_name(sample), species_name(species),
                              "the table's individuals add up to more than the program can count (at most " +
                                  std::to_string(max_table_count) + ")"));
}

CommunityTable TableBuilder::finish(std::uint64_t last_line) {
  const std::string end = where_line(table_.source, last_line);
  if (table_.sample_names.empty()) throw RunError(RunError::Problem::table, end + ": the table holds no samples");
  if (table_.species_names.empty()) throw RunError(RunError::Problem::table, end + ": the table holds no species");
  // sorted_ stays true only while each pair came strictly after the one before, which also rules
  // out repeats, so such a table needs neither sort nor merge.
  if (!sorted_) {
    TableCells& cells = table_.cells;
    std::sort(cells.begin(), cells.end(), [](const TableCell& a, const TableCell& b) {
      return a.sample < b.sample || (a.sample == b.sample && a.species < b.species);
    });
    // A pair given twice is summed; the total was checked as the cells came.
    std::size_t kept = 0;
    // For example, the sorted cells (0,2,4) and (0,2,3) become the one cell (0,2,7); the sum stays
    // within max_table_count because add kept the whole table's total there.
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (kept > 0 && cells[kept - 1].sample == cells[i].sample && cells[kept - 1].species == cells[i].species) {
        cells[kept - 1].count += cells[i].count;
      } else {
        cells[kept++] = cells[i];
      }
    }
    cells.shrink(kept);
  }
  // The table is moved out, so the builder is left holding a moved-from table.
  return std::move(table_);
}

}  // namespace richnull
