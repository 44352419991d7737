#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/name_slots.h"
#include "tables/table_cells.h"
#include "tables/text_position.h"

namespace richnull {

// A community table as read from the user's file: the names of its samples and species in
// the order the file gives them, where each name stands in the file (for messages), and
// only the cells that hold individuals, so that memory follows the non-zero cells and
// the names, not samples times species.
struct CommunityTable {
  std::string source;  // the file name, as given
  std::vector<std::string> sample_names;
  std::vector<std::string> species_names;
  // Where the names stand, up to the last one that stands on a line: the names after it,
  // all of them in a BIOM file, stand on none, and cost nothing here.
  std::vector<TextPosition> sample_at;
  std::vector<TextPosition> species_at;
  TableCells cells;  // ordered by sample, then species; every pair at most once

  std::int32_t samples() const { return static_cast<std::int32_t>(sample_names.size()); }
  std::int32_t species() const { return static_cast<std::int32_t>(species_names.size()); }
  TextPosition sample_position(std::size_t i) const { return i < sample_at.size() ? sample_at[i] : TextPosition{}; }
  TextPosition species_position(std::size_t i) const { return i < species_at.size() ? species_at[i] : TextPosition{}; }
};

// Gives names their indexes in the order of their first appearance, and tells a name met
// twice.
class NameIndex {
 public:
  // The index of the name, or -1 when it is not known.
  std::int32_t find(const std::string& name) const;
  // Adds the name with the next index, or returns the index it already has and false.
  std::pair<std::int32_t, bool> add(const std::string& name);
  std::int32_t size() const { return static_cast<std::int32_t>(index_.size()); }

 private:
  std::unordered_map<std::string, std::int32_t> index_;
};

// Builds a table cell by cell, in any order, and checks the names and totals on the way.
class TableBuilder {
 public:
  // source names the file in messages.
  explicit TableBuilder(std::string source);
  // The slots index the table's own lists of names.
  ~TableBuilder() = default;
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;
  TableBuilder(TableBuilder&&) = delete;
  TableBuilder& operator=(TableBuilder&&) = delete;

  // Adds a sample or species name found at `at`; a name given twice is an error when
  // unique is set (a row or column of a wide table), and the same sample or species
  // otherwise (a long table). Returns its index.
  std::int32_t add_sample(std::string_view name, TextPosition at, bool unique);
  std::int32_t add_species(std::string_view name, TextPosition at, bool unique);
  // Room for as many more names as a header or a file's list of ids holds, so that the
  // names are never copied as they come; with their positions when they stand on lines.
  void reserve_names(std::size_t samples, std::size_t species, bool on_lines);

  // Adds count individuals to a cell; at and the names are for the message when the
  // table's total passes max_table_count.
  void add(std::int32_t sample, std::int32_t species, std::int64_t count, TextPosition at) {
    if (count == 0) return;
    if (count > max_total_ - total_) total_overflow(sample, species, at);
    total_ += count;
    if (sorted_ && !table_.cells.empty())
      sorted_ = last_.sample < sample || (last_.sample == sample && last_.species < species);
    last_ = {sample, species, count};
    table_.cells.push_back(last_);
  }

  // The table, its cells in order and every pair given more than once summed. Throws when
  // the table has no sample or no species.
  CommunityTable finish(std::uint64_t last_line);

  std::int32_t samples() const { return table_.samples(); }
  std::int32_t species() const { return table_.species(); }
  const std::string& sample_name(std::int32_t i) const { return table_.sample_names[static_cast<std::size_t>(i)]; }
  const std::string& species_name(std::int32_t i) const { return table_.species_names[static_cast<std::size_t>(i)]; }

 private:
  [[noreturn]] void total_overflow(std::int32_t sample, std::int32_t species, TextPosition at) const;
  std::int32_t add_name(std::string_view name, TextPosition at, bool unique, bool sample);

  CommunityTable table_;
  NameSlots samples_{table_.sample_names};
  NameSlots species_{table_.species_names};
  TableCell last_;
  std::int64_t total_ = 0;
  std::int64_t max_total_;
  bool sorted_ = true;
};

// The message of a bad cell: file:line:column (sample "s", species "p"): what.
std::string cell_message(const std::string& source, TextPosition at, std::string_view sample, std::string_view species,
                         const std::string& what);

}  // namespace richnull
