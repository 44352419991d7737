#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "binding/binding.h"
#include "data/limits.h"
#include "tables/count_cell.h"

namespace richnull::binding {

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// The largest count a double holds with every unit exact.
constexpr double max_cell_count = 9007199254740992.0;  // 2^53

// The shortest text that reads back as the value, as the caller would print it.
std::string number_text(double value) {
  std::array<char, 32> text{};
  const std::to_chars_result written = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), written.ptr};
}

// Names sorted by an index rather than put in a hash table: tens of thousands of taxa
// cost four bytes each here. Of the names given twice, the one whose second mention
// comes first is reported, with its first mention.
void check_names(const std::vector<std::string>& names, const char* what) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty())
      throw std::invalid_argument(std::string("the name of ") + what + " " + std::to_string(i + 1) + " is empty");
  }
  std::vector<std::uint32_t> by_name(names.size());
  for (std::uint32_t i = 0; i < by_name.size(); ++i) by_name[i] = i;
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&names](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
  std::size_t first = names.size();
  std::size_t second = names.size();
  for (std::size_t k = 1; k < by_name.size(); ++k) {
    const bool repeat = names[by_name[k]] == names[by_name[k - 1]];
    const bool first_repeat = k == 1 || names[by_name[k - 1]] != names[by_name[k - 2]];
    if (repeat && first_repeat && by_name[k] < second) {
      first = by_name[k - 1];
      second = by_name[k];
    }
  }
  if (second < names.size()) {
    throw std::invalid_argument(std::string("the ") + what + " name \"" + names[second] + "\" is given twice (" + what +
                                "s " + std::to_string(first + 1) + " and " + std::to_string(second + 1) + ")");
  }
}

// The count of a cell, or the message that names the cell and what is wrong with it.
std::int64_t cell_count(const TableCells& cells, std::size_t k) {
  const double value = cells.count[k];
  if (value >= 0.0 && value <= max_cell_count && std::floor(value) == value) return static_cast<std::int64_t>(value);
  using Problem = CellCount::Problem;
  const std::string where = "counts (sample \"" + cells.sample_names[at(cells.sample[k])] + "\", taxon \"" +
                            cells.taxon_names[at(cells.taxon[k])] + "\"): ";
  if (std::isnan(value)) throw std::invalid_argument(where + cell_problem(Problem::missing, "NaN"));
  if (value < 0.0) throw std::invalid_argument(where + cell_problem(Problem::negative, number_text(value)));
  if (std::isfinite(value) && std::floor(value) != value) {
    throw std::invalid_argument(where + cell_problem(Problem::not_whole, number_text(value)));
  }
  throw std::invalid_argument(where + "\"" + number_text(value) +
                              "\" is more individuals than a count holds exactly here (at most 9007199254740992)");
}

std::int64_t add_individuals(std::int64_t sum, std::int64_t count) {
  // Each count is at most 2^53 and each sum at most 2^62: the addition cannot overflow.
  sum += count;
  if (sum > batch_limits.individuals) {
    throw std::invalid_argument("the table holds more than " + std::to_string(batch_limits.individuals) +
                                " individuals, more than a data set holds");
  }
  return sum;
}

void check_shape(const TableCells& cells, const SampleGrouping& grouping) {
  if (cells.sample_names.empty() || cells.taxon_names.empty()) {
    throw std::invalid_argument("the table has no samples or no taxa: it needs at least one of each");
  }
  if (cells.sample.size() != cells.count.size() || cells.taxon.size() != cells.count.size()) {
    throw std::invalid_argument("the cells' samples, taxa and counts differ in number");
  }
  check_names(cells.sample_names, "sample");
  check_names(cells.taxon_names, "taxon");
  check_names(grouping.names, "group");
  if (!grouping.group_of.empty() && grouping.group_of.size() != cells.sample_names.size()) {
    throw std::invalid_argument("the groups are given for " + std::to_string(grouping.group_of.size()) +
                                " samples; the table has " + std::to_string(cells.sample_names.size()));
  }
  const auto samples = static_cast<std::int64_t>(cells.sample_names.size());
  const auto taxa = static_cast<std::int64_t>(cells.taxon_names.size());
  for (std::size_t k = 0; k < cells.count.size(); ++k) {
    if (cells.sample[k] < 0 || cells.sample[k] >= samples || cells.taxon[k] < 0 || cells.taxon[k] >= taxa) {
      throw std::invalid_argument("cell " + std::to_string(k + 1) + " lies outside the table's " +
                                  std::to_string(samples) + " samples and " + std::to_string(taxa) + " taxa");
    }
  }
  for (const std::int32_t g : grouping.group_of) {
    if (g < -1 || g >= static_cast<std::int64_t>(grouping.names.size())) {
      throw std::invalid_argument("a sample's group " + std::to_string(g) + " is not one of the " +
                                  std::to_string(grouping.names.size()) + " groups");
    }
  }
}

// The samples group by group, each group's in table order, then those in no group; the
// group sizes. As richnull-batch orders a table with a groups file.
std::vector<std::int32_t> sample_order(std::int32_t samples, const SampleGrouping& grouping,
                                       std::vector<std::int32_t>& group_sizes) {
  std::vector<std::vector<std::int32_t>> members(grouping.names.size() + 1);
  for (std::int32_t i = 0; i < samples; ++i) {
    const std::int32_t g = grouping.group_of.empty() ? -1 : grouping.group_of[at(i)];
    members[g < 0 ? grouping.names.size() : at(g)].push_back(i);
  }
  std::vector<std::int32_t> order;
  order.reserve(at(samples));
  for (std::size_t g = 0; g < members.size(); ++g) {
    if (g < grouping.names.size()) {
      if (members[g].empty()) throw std::invalid_argument("the group \"" + grouping.names[g] + "\" has no samples");
      group_sizes.push_back(static_cast<std::int32_t>(members[g].size()));
    }
    order.insert(order.end(), members[g].begin(), members[g].end());
  }
  return order;
}

}  // namespace

Community::Community(const TableCells& cells, const SampleGrouping& grouping) {
  check_shape(cells, grouping);
  const auto samples = static_cast<std::int32_t>(cells.sample_names.size());
  const auto taxa = static_cast<std::int32_t>(cells.taxon_names.size());

  // The margins, and the taxa present in each sample, sample by sample.
  std::vector<std::int64_t> sizes(at(samples), 0);
  std::vector<std::int64_t> taxon_totals(at(taxa), 0);
  std::vector<std::size_t> first(at(samples) + 1, 0);
  std::int64_t total = 0;
  for (std::size_t k = 0; k < cells.count.size(); ++k) {
    const std::int64_t count = cell_count(cells, k);
    if (count == 0) continue;
    total = add_individuals(total, count);
    sizes[at(cells.sample[k])] += count;
    taxon_totals[at(cells.taxon[k])] += count;
    ++first[at(cells.sample[k]) + 1];
  }
  for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
  std::vector<std::int32_t> present(first.back());
  std::vector<std::size_t> next(first.begin(), first.end() - 1);
  for (std::size_t k = 0; k < cells.count.size(); ++k) {
    if (cells.count[k] != 0.0) present[next[at(cells.sample[k])]++] = cells.taxon[k];
  }

  std::vector<std::int32_t> group_sizes;
  const std::vector<std::int32_t> order = sample_order(samples, grouping, group_sizes);
  data_.actsites = samples;
  for (const std::int32_t sample : order) data_.tmpfill.push_back(sizes[at(sample)]);
  data_.totind2 = total;
  data_.groups = static_cast<std::int32_t>(group_sizes.size());
  data_.sitegroup = group_sizes;
  data_.actspp = taxa;
  for (std::int32_t s = 0; s < taxa; ++s) data_.name.push_back(SppArray{cells.taxon_names[at(s)]});
  data_.abund = std::move(taxon_totals);
  data_.totind = total;

  // Observed richness: a taxon counts once per sample and once per group, its stamp being
  // the last sample or group it was counted in.
  std::vector<std::int32_t> observed_in_order;
  std::vector<std::int32_t> stamp(at(taxa), -1);
  std::int32_t mark = 0;  // one per sample and group: fewer than 2^31
  const auto count_taxa = [&](std::int32_t sample, std::int32_t& richness) {
    for (std::size_t c = first[at(sample)]; c < first[at(sample) + 1]; ++c) {
      richness += stamp[at(present[c])] != mark;
      stamp[at(present[c])] = mark;
    }
  };
  for (const std::int32_t sample : order) {
    std::int32_t richness = 0;
    count_taxa(sample, richness);
    observed_in_order.push_back(richness);
    ++mark;
  }
  std::size_t member = 0;
  for (const std::int32_t size : group_sizes) {
    std::int32_t richness = 0;
    for (std::int32_t k = 0; k < size; ++k) count_taxa(order[member++], richness);
    observed_in_order.push_back(richness);
    ++mark;
  }

  // The data set's columns, labelled, then in the caller's order.
  std::vector<std::string> ordered_names;
  ordered_names.reserve(order.size());
  for (const std::int32_t sample : order) ordered_names.push_back(cells.sample_names[at(sample)]);
  const std::vector<RichnessColumn> named = named_columns(data_, ordered_names, grouping.names);
  caller_column_.resize(named.size());
  for (std::size_t c = 0; c < named.size(); ++c) {
    caller_column_[c] = c < order.size() ? order[c] : static_cast<std::int64_t>(c);
  }
  columns_.resize(named.size());
  observed_.resize(named.size());
  for (std::size_t c = 0; c < named.size(); ++c) {
    columns_[at(caller_column_[c])] = named[c];
    observed_[at(caller_column_[c])] = observed_in_order[c];
  }
  // richnull-batch's results keep the table's order of the samples, and number them so.
  for (std::size_t c = 0; c < order.size(); ++c) columns_[c].name = "SAMPLE_" + std::to_string(c + 1);
}

}  // namespace richnull::binding
