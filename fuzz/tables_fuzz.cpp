// The table readers on any bytes: the first byte picks the reader (the three layouts, a
// QIIME or mothur table, a groups file of a fixed table, BIOM 1.0, or any of them
// gzip-compressed), the rest is the file. Every input ends in a table that holds what a
// table must, made into a data set with the same margins, or in a RunError that names
// the file. Anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/run_error.h"
#include "tables/biom_table.h"
#include "tables/community_table.h"
#include "tables/groups_file.h"
#include "tables/gzip_buffer.h"
#include "tables/long_table.h"
#include "tables/mothur_shared.h"
#include "tables/table_data.h"
#include "tables/wide_table.h"

namespace {

using namespace richnull;

void require(bool holds) {
  if (!holds) std::abort();
}

void check_table(const CommunityTable& table) {
  require(table.samples() > 0 && table.species() > 0);
  require(table.sample_at.size() <= table.sample_names.size());
  require(table.species_at.size() <= table.species_names.size());
  require(std::set<std::string>(table.sample_names.begin(), table.sample_names.end()).size() ==
          table.sample_names.size());
  require(std::set<std::string>(table.species_names.begin(), table.species_names.end()).size() ==
          table.species_names.size());
  for (std::size_t k = 0; k < table.cells.size(); ++k) {
    const TableCell& cell = table.cells[k];
    require(cell.count > 0 && cell.sample >= 0 && cell.sample < table.samples() && cell.species >= 0 &&
            cell.species < table.species());
    if (k > 0) {
      const TableCell& before = table.cells[k - 1];
      require(before.sample < cell.sample || (before.sample == cell.sample && before.species < cell.species));
    }
  }
  const TableData data = table_data(table, nullptr);
  require(data.data.actsites == table.samples() && data.data.actspp == table.species());
  require(std::accumulate(data.data.tmpfill.begin(), data.data.tmpfill.end(), std::int64_t{0}) == data.data.totind);
  require(data.observed.size() == static_cast<std::size_t>(table.samples()));
}

// A fixed table of three samples for the groups files.
CommunityTable three_samples() {
  std::istringstream text(",a\np1,1\np2,0\np3,2\n");
  return read_sites_rows(*text.rdbuf(), "t.csv", ',');
}

CommunityTable read(unsigned kind, std::streambuf& in) {
  switch (kind & 7) {
    case 0:
      return read_sites_rows(in, "fuzz", ',');
    case 1:
      return read_species_rows(in, "fuzz", '\t');
    case 2:
      return read_long_table(in, "fuzz", ',', LongColumns{});
    case 3:
      return read_qiime_table(in, "fuzz");
    case 4:
      return read_mothur_shared(in, "fuzz", "");
    case 5: {
      const std::string bytes((std::istreambuf_iterator<char>(&in)), std::istreambuf_iterator<char>());
      return read_biom_bytes(bytes.starts_with("\x89HDF") ? "" : bytes, "fuzz", "").table;
    }
    default: {
      CommunityTable table = three_samples();
      const GroupRules rules{{"NA", ""}, (kind & 8) != 0};
      GroupColumns columns;
      columns.metadata = (kind & 16) != 0;
      columns.group = "group";
      columns.named = columns.metadata;
      const SampleGroups groups = read_groups_file(in, "fuzz", ',', columns, rules, table);
      require(groups.group_of.size() == 3);
      for (const std::int32_t group : groups.group_of) {
        require(group >= -1 && group < static_cast<std::int32_t>(groups.names.size()));
      }
      (void)table_data(table, &groups);
      return table;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  const unsigned kind = bytes[0];
  const std::string text(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  std::istringstream in(text);
  try {
    if ((kind & 128) != 0) {
      GzipBuffer uncompressed(*in.rdbuf(), "fuzz");
      check_table(read(kind, uncompressed));
    } else {
      check_table(read(kind, *in.rdbuf()));
    }
  } catch (const RunError& stop) {
    const std::string message = stop.what();
    require(message.starts_with("fuzz") || message.starts_with("not enough memory"));
  }
  return 0;
}
