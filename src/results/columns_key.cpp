#include "results/columns_key.h"

#include <ostream>

#include "data/delimited_writer.h"
#include "data/sample_groups.h"

namespace richnull {

void write_columns_key(std::ostream& out, const std::vector<RichnessColumn>& columns, const DataSet& data) {
  const std::vector<std::int32_t> group_of = sample_groups(data);
  const std::size_t samples = group_of.size();
  out << "column\tkind\tname\tgroup\n";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const RichnessColumn& column = columns[c];
    out << column.name << '\t' << (c < samples ? "sample" : "group") << '\t' << quoted_field(column.label, '\t')
        << '\t';
    if (c < samples && group_of[c] != no_group) {
      const std::size_t g = samples + static_cast<std::size_t>(group_of[c]);
      if (g < columns.size()) out << quoted_field(columns[g].label, '\t');
    }
    out << '\n';
  }
}

}  // namespace richnull
