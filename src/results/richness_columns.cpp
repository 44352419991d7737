/*
 * Builds the results-file columns from a data set. Samples come first, sized from tmpfill, then
 * one column per group covering the next sitegroup[j] consecutive samples. named_columns relabels
 * them, in_sample_order permutes only the sample columns, and the last two functions read the
 * finished list back out.
 */
#include "results/richness_columns.h"

#include <algorithm>

namespace richnull {

std::vector<RichnessColumn> richness_columns(const DataSet& data) {
  std::vector<RichnessColumn> columns;
  for (std::size_t i = 0; i < data.tmpfill.size(); ++i) {
    columns.push_back({"SAMPLE_" + std::to_string(i + 1), data.tmpfill[i]});
  }
  // first walks the samples: with sitegroup {2, 3}, GROUP_1 covers samples 0 and 1 with size
  // tmpfill[0] + tmpfill[1], and GROUP_2 covers samples 2 to 4.
  std::size_t first = 0;
  for (std::size_t j = 0; j < data.sitegroup.size(); ++j) {
    // The reader keeps the groups within the samples; the bound only guards the loop.
    const std::size_t end = std::min(first + static_cast<std::size_t>(data.sitegroup[j]), data.tmpfill.size());
    std::int64_t size = 0;
    const std::string group = "GROUP_" + std::to_string(j + 1);
    for (std::size_t i = first; i < end; ++i) {
      size += data.tmpfill[i];
      columns[i].group = group;
    }
    columns.push_back({group, size});
    first = end;
  }
  return columns;
}

std::vector<RichnessColumn> named_columns(const DataSet& data, const std::vector<std::string>& sample_names,
                                          const std::vector<std::string>& group_names) {
  std::vector<RichnessColumn> columns = richness_columns(data);
  for (std::size_t i = 0; i < sample_names.size() && i < data.tmpfill.size(); ++i) columns[i].label = sample_names[i];
  for (std::size_t j = 0; j < group_names.size() && data.tmpfill.size() + j < columns.size(); ++j) {
    RichnessColumn& group = columns[data.tmpfill.size() + j];
    // An empty name leaves the group unlabelled and its samples' group field as GROUP_j.
    if (group_names[j].empty()) continue;
    for (std::size_t i = 0; i < data.tmpfill.size(); ++i) {
      // Samples still hold the GROUP_j word from richness_columns, which is how they are matched
      // here.
      if (columns[i].group == group.name) columns[i].group = group_names[j];
    }
    group.label = group_names[j];
  }
  return columns;
}

namespace {

template <typename Column>
std::vector<Column> reordered(const std::vector<Column>& columns, std::span<const std::int32_t> order) {
  std::vector<Column> result = columns;
  // Copying the columns first keeps the group columns past order.size() in place; for order {2, 0,
  // 1}, sample column 0 takes the data set's sample 2.
  for (std::size_t k = 0; k < order.size(); ++k) result[k] = columns[static_cast<std::size_t>(order[k])];
  return result;
}

}  // namespace

std::vector<RichnessColumn> in_sample_order(const std::vector<RichnessColumn>& columns,
                                            std::span<const std::int32_t> order) {
  std::vector<RichnessColumn> result = reordered(columns, order);
  // Only the header words are renumbered; labels, groups and sizes move with the sample.
  for (std::size_t k = 0; k < order.size(); ++k) result[k].name = "SAMPLE_" + std::to_string(k + 1);
  return result;
}

std::vector<std::int32_t> in_sample_order(const std::vector<std::int32_t>& values,
                                          std::span<const std::int32_t> order) {
  // An empty list is returned as it is, since reordering it would index past its end.
  return values.empty() ? values : reordered(values, order);
}

std::vector<std::string> header_words(const std::vector<RichnessColumn>& columns, bool by_label) {
  std::vector<std::string> words;
  words.reserve(columns.size());
  for (const RichnessColumn& column : columns)
    words.push_back(by_label && !column.label.empty() ? column.label : column.name);
  return words;
}

std::vector<std::int64_t> column_sizes(const std::vector<RichnessColumn>& columns) {
  std::vector<std::int64_t> sizes;
  sizes.reserve(columns.size());
  for (const RichnessColumn& column : columns) sizes.push_back(column.size);
  return sizes;
}

}  // namespace richnull
