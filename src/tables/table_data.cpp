#include "tables/table_data.h"

#include "data/limits.h"
#include "data/run_error.h"

namespace richnull {

namespace {

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

// The most individuals one sample or species of a DataSet holds.
constexpr std::int64_t max_margin = batch_limits.individuals;

std::int64_t margin(std::int64_t value, const std::string& source, TextPosition place, const char* what,
                    const std::string& name) {
  if (value > max_margin) {
    throw RunError(RunError::Problem::too_many_individuals, where(source, place) + ": the " + what + " \"" + name +
                                                                "\" holds " + std::to_string(value) +
                                                                " individuals, more than a data set holds for one " +
                                                                what + " (at most " + std::to_string(max_margin) + ")");
  }
  return value;
}

// The groups renumbered in the order of their first appearance among the table's
// samples: the new number of each group of groups, and the names in that order.
std::vector<std::int32_t> first_appearance(const SampleGroups& groups, std::vector<std::string>& names) {
  std::vector<std::int32_t> renumbered(groups.names.size(), -1);
  for (const std::int32_t group : groups.group_of) {
    if (group < 0 || renumbered[at(group)] >= 0) continue;
    renumbered[at(group)] = static_cast<std::int32_t>(names.size());
    names.push_back(groups.names[at(group)]);
  }
  return renumbered;
}

// The table's samples, group by group in the order of first appearance; the group sizes
// and names.
std::vector<std::int32_t> sample_order(const CommunityTable& table, const SampleGroups* groups,
                                       std::vector<std::int32_t>& group_sizes, std::vector<std::string>& names) {
  std::vector<std::int32_t> order;
  order.reserve(at(table.samples()));
  if (groups == nullptr) {
    for (std::int32_t i = 0; i < table.samples(); ++i) order.push_back(i);
    return order;
  }
  const std::vector<std::int32_t> renumbered = first_appearance(*groups, names);
  std::vector<std::vector<std::int32_t>> members(names.size());
  std::vector<std::int32_t> ungrouped;
  for (std::int32_t i = 0; i < table.samples(); ++i) {
    const std::int32_t group = groups->group_of[at(i)];
    (group < 0 ? ungrouped : members[at(renumbered[at(group)])]).push_back(i);
  }
  for (const std::vector<std::int32_t>& group : members) {
    order.insert(order.end(), group.begin(), group.end());
    group_sizes.push_back(static_cast<std::int32_t>(group.size()));
  }
  // Samples after the last group are in none.
  order.insert(order.end(), ungrouped.begin(), ungrouped.end());
  return order;
}

// The data set's index of each of the table's samples; empty where it is the table's own.
std::vector<std::int32_t> results_order(const std::vector<std::int32_t>& table_sample) {
  std::vector<std::int32_t> order(table_sample.size());
  bool same = true;
  for (std::size_t k = 0; k < table_sample.size(); ++k) {
    order[at(table_sample[k])] = static_cast<std::int32_t>(k);
    same = same && table_sample[k] == static_cast<std::int32_t>(k);
  }
  if (same) order.clear();
  return order;
}

// The species present in each sample of the order, then in each group.
std::vector<std::int32_t> observed_richness(const CommunityTable& table, const std::vector<std::int32_t>& order,
                                            const std::vector<std::int32_t>& group_sizes) {
  // The cells of each sample, which are consecutive: from first[i] to first[i + 1].
  std::vector<std::size_t> first(at(table.samples()) + 1, 0);
  for (const TableCell& cell : table.cells) ++first[at(cell.sample) + 1];
  for (std::size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];

  std::vector<std::int32_t> observed;
  observed.reserve(order.size() + group_sizes.size());
  for (const std::int32_t sample : order) {
    observed.push_back(static_cast<std::int32_t>(first[at(sample) + 1] - first[at(sample)]));
  }
  // A species counts once per group: its stamp is the group it was last counted in.
  std::vector<std::int32_t> stamp(at(table.species()), -1);
  std::size_t next = 0;
  for (std::size_t g = 0; g < group_sizes.size(); ++g) {
    std::int32_t richness = 0;
    for (std::int32_t k = 0; k < group_sizes[g]; ++k) {
      const std::int32_t sample = order[next++];
      for (std::size_t c = first[at(sample)]; c < first[at(sample) + 1]; ++c) {
        std::int32_t& mark = stamp[at(table.cells[c].species)];
        richness += mark != static_cast<std::int32_t>(g);
        mark = static_cast<std::int32_t>(g);
      }
    }
    observed.push_back(richness);
  }
  return observed;
}

}  // namespace

DataSet to_data_set(const CommunityTable& table, const std::vector<std::int32_t>& order,
                    const std::vector<std::int64_t>& sample_sizes, const std::vector<std::int64_t>& abundances,
                    const std::vector<std::int32_t>& group_sizes) {
  DataSet data;
  data.actsites = static_cast<std::int32_t>(order.size());
  // Reserved: a growing list of the names would hold them twice on the way.
  data.tmpfill.reserve(order.size());
  data.name.reserve(table.species_names.size());
  data.abund.reserve(table.species_names.size());
  for (const std::int32_t sample : order) {
    data.tmpfill.push_back(margin(sample_sizes[at(sample)], table.source, table.sample_position(at(sample)), "sample",
                                  table.sample_names[at(sample)]));
    data.totind2 += data.tmpfill.back();
  }
  data.groups = static_cast<std::int32_t>(group_sizes.size());
  data.sitegroup = group_sizes;
  data.actspp = table.species();
  for (std::int32_t s = 0; s < table.species(); ++s) {
    data.name.push_back(SppArray{table.species_names[at(s)]});
    data.abund.push_back(
        margin(abundances[at(s)], table.source, table.species_position(at(s)), "species", table.species_names[at(s)]));
    data.totind += data.abund.back();
  }
  return data;
}

TableData table_data(const CommunityTable& table, const SampleGroups* groups) {
  TableData result;
  std::vector<std::int32_t> group_sizes;
  result.table_sample = sample_order(table, groups, group_sizes, result.group_names);
  result.results_order = results_order(result.table_sample);
  std::vector<std::int64_t> sample_sizes(at(table.samples()), 0);
  std::vector<std::int64_t> abundances(at(table.species()), 0);
  for (const TableCell& cell : table.cells) {
    sample_sizes[at(cell.sample)] += cell.count;
    abundances[at(cell.species)] += cell.count;
  }
  result.data = to_data_set(table, result.table_sample, sample_sizes, abundances, group_sizes);
  for (const std::int32_t sample : result.table_sample) result.sample_names.push_back(table.sample_names[at(sample)]);
  result.observed = observed_richness(table, result.table_sample, group_sizes);
  return result;
}

}  // namespace richnull
