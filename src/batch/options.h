#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "batch/part_options.h"
#include "batch/summary_options.h"
#include "sampling/methods.h"
#include "tables/data_format.h"

namespace CLI {
class App;
}

namespace richnull::batch {

using sampling::Method;

// The layout of the data and the companions of a table: --format, --sep, --columns,
// --groups, --group-columns and --write-data.
struct TableOptions {
  DataFormat format = DataFormat::detect;
  std::string separator;  // --sep as typed; empty: told by the file's name
  std::string columns;    // --columns of a long table, as typed
  std::string groups_file;
  std::string group_columns;  // as typed; empty: the groups file's first two columns
  std::string write_data;     // the plain data file to write; empty for none
};

// The command line of richnull-batch, as parsed.
struct BatchOptions {
  std::string data_file;
  std::string results_file;  // "-" for standard output; empty when only --write-data is asked for
  std::int64_t iterations = 10000;
  std::optional<std::string> seed;  // as typed; none when the seed comes from the clock
  Method method = Method::fast;
  int threads = 1;  // set to the number of cores before parsing
  // Bytes the fast method's working tables may take, as --memory gives them; 0 without it.
  std::int64_t memory = 0;
  bool quiet = false;
  PartOptions part;
  SummaryOptions summary;
  TableOptions table;
};

// The largest number of threads accepted; far more than any machine gains from.
inline constexpr int max_threads = 1024;
// The most iterations a run takes: beyond any results file a disk holds, and far enough
// below 2^63 that the chunk arithmetic cannot overflow.
inline constexpr std::int64_t max_iterations = 1000000000000000000;

// A memory size as --memory takes it: a whole number of bytes, or of KiB, MiB, GiB or TiB
// with the suffix K, M, G or T (either case; "2G" is 2147483648 bytes). Nothing for text
// that is not one, or is 0, or does not fit 63 bits.
std::optional<std::int64_t> parse_memory_size(const std::string& text);

// The default memory budget: a quarter of the physical memory, or no bound when the
// system does not tell it (physical_bytes 0).
std::int64_t default_memory_budget(std::uint64_t physical_bytes);

// Declares every option and the two file arguments on app, filling options.
void add_batch_options(CLI::App& app, BatchOptions& options);

// Declares the options of table input on app, and the checks that tie them to the rest of
// the command line.
void add_table_options(CLI::App& app, BatchOptions& options);

// The separator of a table or groups file: --sep, else the one the file's name tells (0
// when neither tells one).
char table_separator(const TableOptions& options, const std::string& filename);
// The separator of the groups file: the one its name tells, else the table's.
char groups_separator(const TableOptions& options, const std::string& data_file);

using sampling::Seed;

// Classic seeds are negative state words, as the clock gives them: the generator starts
// every other word (0, the positive ones and -2147483648) as it starts -1.
inline constexpr std::int32_t min_classic_seed = -2147483647;
inline constexpr std::int32_t max_classic_seed = -1;

// The fast method's default seed is the clock in milliseconds; the classic one is the
// state word the interactive program would start from at the same reading. Throws
// CLI::ValidationError for a seed the method cannot take.
Seed choose_seed(const BatchOptions& options, std::int64_t seconds, std::int32_t milliseconds);

}  // namespace richnull::batch
