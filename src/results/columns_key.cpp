/*
 * Writes the columns key and tells samples from groups only by position: columns before
 * data.actsites are samples, and every later one is a group.
 */
#include "results/columns_key.h"

#include <ostream>

#include "data/delimited_writer.h"

namespace richnull {

void write_columns_key(std::ostream& out, const std::vector<RichnessColumn>& columns, const DataSet& data) {
  const auto samples = static_cast<std::size_t>(data.actsites);
  out << "column\tkind\tname\tgroup\n";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const RichnessColumn& column = columns[c];
    out << column.name << '\t' << (c < samples ? "sample" : "group") << '\t' << quoted_field(column.label, '\t')
        << '\t';
    // A group's line still ends its empty last field with the tab written before it.
    if (c < samples) out << quoted_field(column.group, '\t');
    out << '\n';
  }
}

}  // namespace richnull
