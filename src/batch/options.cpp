/*
 * Declares richnull-batch's command line on a CLI11 app and checks it, filling one BatchOptions.
 * add_batch_options declares the file arguments and general options, then hands off to the
 * summary, part and table declarers. The order matters because CLI11 runs option callbacks in
 * declaration order, so the --part and --resume checks see the other values already set. Once
 * parsing completes, check_table_options tests combinations that no single option can. Seeds stay
 * as typed text until choose_seed, since the range allowed depends on the method, which may come
 * later on the line.
 */
#include "batch/options.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "batch/whole_number.h"
#include "random/seed.h"
#include "tables/groups_file.h"
#include "tables/long_table.h"

namespace richnull::batch {

namespace {

// Whole numbers are typed in decimal, nothing else: CLI11 alone would take 0x10, 1e21 (and
// cap it) or a number with blanks around it.
// Made where it is used: a validator at namespace scope could throw before main.
CLI::Validator decimal() {
  // Accepts an optional leading minus, then one or more digits and nothing else: "-12" and "007"
  // pass, while "-", "+5", " 3", "0x10" and "1e3" fail; returning an empty string is CLI11's way
  // of saying the text is valid.
  return {[](const std::string& text) {
            const std::size_t first = text.rfind('-', 0) == 0 ? 1 : 0;
            if (text.size() > first && text.find_first_not_of("0123456789", first) == std::string::npos) {
              return std::string();
            }
            return "\"" + text + "\" is not a whole number in decimal";
          },
          "", "decimal"};
}

}  // namespace

// Either way the seed is range-checked for its method: the classic one comes from --seed or
// seed_word on the clock reading, the fast one from --seed or the clock in milliseconds, e.g. 1000
// seconds and 250 ms give 1000250.
Seed choose_seed(const BatchOptions& options, std::int64_t seconds, std::int32_t milliseconds) {
  Seed seed;
  if (options.method == Method::classic) {
    const auto typed = options.seed ? parse_whole<std::int32_t>(*options.seed) : seed_word({seconds, milliseconds});
    if (!typed || *typed < min_classic_seed || *typed > max_classic_seed) {
      throw CLI::ValidationError("--seed",
                                 "the classic method takes a seed from -2147483647 to -1, a state word as the clock "
                                 "gives it (0, positive seeds and -2147483648 would all start the generator as -1)");
    }
    seed.classic = *typed;
  } else {
    const auto typed = options.seed
                           ? parse_whole<std::uint64_t>(*options.seed)
                           : static_cast<std::uint64_t>(seconds) * 1000 + static_cast<std::uint64_t>(milliseconds);
    if (!typed) throw CLI::ValidationError("--seed", "the fast method takes a seed from 0 to 18446744073709551615");
    seed.fast = *typed;
  }
  return seed;
}

// Reads an optional last character as a power-of-two shift (K 10, M 20, G 30, T 40, either case),
// strips it, and parses what remains as a decimal count.
std::optional<std::int64_t> parse_memory_size(const std::string& text) {
  std::string_view digits = text;
  int shift = 0;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'K':
      case 'k':
        shift = 10;
        break;
      case 'M':
      case 'm':
        shift = 20;
        break;
      case 'G':
      case 'g':
        shift = 30;
        break;
      case 'T':
      case 't':
        shift = 40;
        break;
      default:
        break;
    }
    if (shift > 0) digits.remove_suffix(1);
  }
  const auto number = parse_whole<std::int64_t>(digits);
  // Refuses counts that would overflow once shifted: with T the count may be at most (2^63-1) >>
  // 40 = 8388607, so "8388607T" passes and "8388608T" fails; zero and negative counts fail as
  // well.
  if (!number || *number <= 0 || *number > (std::numeric_limits<std::int64_t>::max() >> shift)) return std::nullopt;
  return *number << shift;
}

// E.g. 17179869184 bytes (16 GiB) of physical memory gives a budget of 4294967296 bytes.
std::int64_t default_memory_budget(std::uint64_t physical_bytes) {
  if (physical_bytes == 0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(physical_bytes / 4);
}

void add_batch_options(CLI::App& app, BatchOptions& options) {
  app.add_option("DATAFILE", options.data_file, "Data file, in the format richnull reads, or a table (see --format)")
      ->required();
  app.add_option("RESULTSFILE", options.results_file,
                 "Results file to create or empty; - for standard output; *.csv and *.tsv are written as such. "
                 "Required unless --write-data is the only output or --exact-only");
  // decimal() comes before Range, so text such as 0x10 or 1e3 is refused before any range
  // conversion sees it.
  app.add_option("-n,--iterations", options.iterations, "Number of random placements")
      ->type_name("N")
      ->check(decimal())
      ->check(CLI::Range(std::int64_t{1}, max_iterations).description(""))
      ->capture_default_str();
  // The seed is kept as text: whether it must fit 32 or 64 bits, signed or not, is decided by
  // choose_seed once the method is known.
  app.add_option_function<std::string>(
         "-s,--seed", [&options](const std::string& typed) { options.seed = typed; },
         "Seed of the generator (default: from the clock); fast: 0 to 18446744073709551615, "
         "classic: the state word, -2147483647 to -1")
      ->type_name("N")
      ->check(decimal());
  // IsMember lets only fast and classic through, so the fallback to fast covers exactly the text
  // fast.
  app.add_option_function<std::string>(
         "-m,--method",
         [&options](const std::string& name) { options.method = name == "classic" ? Method::classic : Method::fast; },
         "fast: an exact sampler on all threads; classic: richnull's own placement")
      ->type_name("fast|classic")
      ->check(CLI::IsMember({"fast", "classic"}).description(""))
      ->default_str("fast");
  // capture_default_str records options.threads as it is now, so the caller must set it to the
  // core count before this declaration for the help text to show it.
  app.add_option("-j,--threads", options.threads, "Threads for the fast method (default: the number of cores)")
      ->type_name("N")
      ->check(decimal())
      ->check(CLI::Range(1, max_threads).description(""))
      ->capture_default_str();
  app.add_option_function<std::string>(
         "--memory",
         [&options](const std::string& text) {
           // The parsed byte count replaces the 0 that stands for no --memory given.
           const auto bytes = parse_memory_size(text);
           if (!bytes) throw CLI::ValidationError("--memory", "takes a size such as 2G, 512M or 1500000000");
           options.memory = *bytes;
         },
         "Memory the fast method's working tables may take, in bytes or with K, M, G or T "
         "(default: a quarter of the physical memory); it chooses the strategy, and so the results")
      ->type_name("SIZE");
  app.add_flag("-q,--quiet", options.quiet, "No progress bar, no data file report and no notes");
  add_summary_options(app, options.summary, options.results_file);
  // Declared after the general and summary options because the part callbacks read options.method,
  // options.seed and options.summary, which must already hold their parsed values.
  add_part_options(app, options);
  // Also registers check_table_options to run once the whole command line is parsed.
  add_table_options(app, options);
}

// --sep wins over the file's name; a 0 from separator_from_name, meaning the name tells none, is
// what check_table_options turns into an error for table formats.
char table_separator(const TableOptions& options, const std::string& filename) {
  if (!options.separator.empty()) return parse_separator(options.separator);
  return separator_from_name(filename);
}

// The groups file's own name comes first: groups.tsv gives tab even with data.csv and --sep ,
// given; only a name that tells nothing falls back to the table's separator.
char groups_separator(const TableOptions& options, const std::string& data_file) {
  const char named = separator_from_name(options.groups_file);
  return named != 0 ? named : table_separator(options, data_file);
}

namespace {

// The checks of table input, once the whole command line is known.
void check_table_options(const BatchOptions& options) {
  const TableOptions& table = options.table;
  const SummaryOptions& summary = options.summary;
  // RESULTSFILE may be left out only when something else is produced: --write-data, or the
  // exact-only summary.
  if (options.results_file.empty() && table.write_data.empty() && !summary.exact_only) {
    throw CLI::RequiredError("RESULTSFILE");
  }
  // Summary options that read the results back need a results file to read.
  if (options.results_file.empty() && summary.reads_results()) {
    throw CLI::ValidationError("--summary", "--summary and --plot need RESULTSFILE, or --exact-only");
  }
  const bool is_table_format = is_table(table.format);
  // Each of these three options counts as given when its string is non-empty, and then needs one
  // of the table formats.
  const std::array<std::pair<const std::string*, const char*>, 3> table_only{
      {{&table.separator, "--sep"}, {&table.groups_file, "--groups"}, {&table.write_data, "--write-data"}}};
  for (const auto& [value, name] : table_only) {
    if (!value->empty() && !is_table_format) {
      throw CLI::ValidationError(name, "needs a table: --format sites-rows, species-rows or long");
    }
  }
  if (!table.columns.empty() && table.format != DataFormat::long_table) {
    throw CLI::ValidationError("--columns", "names the columns of a long table: it needs --format long");
  }
  if (table.write_data == "-") {
    throw CLI::ValidationError("--write-data",
                               "writes a file and its key and observed richness beside it: it cannot be -");
  }
  if (!table.group_columns.empty() && table.groups_file.empty()) {
    throw CLI::ValidationError("--group-columns", "needs --groups");
  }
  // Plain data has no field separator, so only tables go on to have theirs checked.
  if (!is_table_format) return;
  if (table_separator(table, options.data_file) == 0) {
    throw CLI::ValidationError("--sep",
                               "the name \"" + options.data_file +
                                   "\" tells no separator (.csv: comma, .tsv: tab): give --sep , or --sep tab");
  }
}

}  // namespace

void add_table_options(CLI::App& app, BatchOptions& options) {
  TableOptions& table = options.table;
  // parse_data_format writes into table.format; when --format is absent it keeps detect from
  // TableOptions.
  app.add_option_function<std::string>(
         "--format", [&table](const std::string& name) { parse_data_format(name, table.format); },
         "Layout of DATAFILE: plain, richnull's data file (the default, when the file starts like one); "
         "sites-rows, a table of samples by species; species-rows, of species by samples; "
         "long, one row per sample, species and count")
      ->type_name("plain|sites-rows|species-rows|long")
      ->check(CLI::IsMember({"plain", "sites-rows", "species-rows", "long"}).description(""));
  app.add_option("--sep", table.separator,
                 "Field separator of the table: one character, or tab (default: told by the name, .csv comma, .tsv "
                 "tab); the groups file's is told by its name, else the same")
      ->type_name("CHAR")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // parse_separator returns 0 for text it refuses, the same 0 that table_separator uses
            // for no separator.
            return parse_separator(text) == 0 ? std::string("one character other than a quote, or tab") : std::string();
          },
          "", "separator"));
  app.add_option("--columns", table.columns,
                 "The sample, species and count columns of a long table, by their header names "
                 "(default: sample,species,count)")
      ->type_name("SAMPLE,SPECIES,COUNT")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // A scratch LongColumns is filled only to validate; table.columns keeps the text as
            // typed.
            LongColumns columns;
            return parse_long_columns(text, columns) ? std::string()
                                                     : std::string("three different names, comma-separated");
          },
          "", "columns"));
  app.add_option("--groups", table.groups_file,
                 "Groups of the table's samples: a table with a header, a row per sample, its name and its group's")
      ->type_name("FILE");
  app.add_option("--group-columns", table.group_columns,
                 "The sample and group columns of the groups file, by their header names (default: the first two)")
      ->type_name("SAMPLE,GROUP")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // As with --columns, a scratch GroupColumns only validates; table.group_columns keeps
            // the typed text.
            GroupColumns columns;
            return parse_group_columns(text, columns) ? std::string()
                                                      : std::string("two different names, comma-separated");
          },
          "", "group columns"));
  app.add_option("--write-data", table.write_data,
                 "Write the table as richnull's plain data file, with FILE.columns.tsv naming its columns "
                 "and FILE.observed.txt its observed richness")
      ->type_name("FILE");
  // Runs after every option and argument has been parsed and had its callback run, so the checks
  // see final values wherever each appeared on the line.
  app.parse_complete_callback([&options] { check_table_options(options); });
}

}  // namespace richnull::batch
