#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace richnull {

// The layouts richnull-batch reads its data in. detect: told by the file's name (.biom,
// .qza) or its start (plain, BIOM, a QIIME 2 artifact, a QIIME or mothur table); the
// three delimited layouts, which any table may look like, are never guessed.
enum class DataFormat { detect, plain, sites_rows, species_rows, long_table, qiime_tsv, mothur_shared, biom, qza };

// The name of every format, as --format takes it, in the order --help lists them.
std::vector<std::string> data_format_names();

// "plain", "sites-rows", ...; false for any other name.
bool parse_data_format(const std::string& name, DataFormat& format);
const char* data_format_name(DataFormat format);
// The format name nearest to a mistyped one ("site-rows": "sites-rows").
std::string_view nearest_format_name(const std::string& name);

// Every format but the plain data file is a community table.
inline bool is_table(DataFormat format) { return format != DataFormat::detect && format != DataFormat::plain; }
// The tables of delimited text whose separator is told by --sep or the file's name.
inline bool needs_separator(DataFormat format) {
  return format == DataFormat::sites_rows || format == DataFormat::species_rows || format == DataFormat::long_table;
}

// The name without a last ".gz": what a compressed file's name says of its text.
std::string uncompressed_name(const std::string& filename);

// The separator a file's name tells, also with .gz after it: ',' for .csv, a tab for .tsv
// and .tab (in any case); 0 when the name tells none.
char separator_from_name(const std::string& filename);
// The separator of --sep: one character other than a quote or a line break, or "tab";
// 0 for anything else.
char parse_separator(const std::string& text);

// Why a delimited table's first line, read from start, holds no separator: "the header
// holds tabs and no comma: give --sep tab" (or semicolons, --sep ';'); empty when it has
// one, or no other separator.
std::string wrong_separator(std::string_view start, char separator);

// Whether text, the start of a file, begins like a plain data file: its first word is
// "samples" (or "species" or "groups"); or, in the older files without a samples
// section whose first word the reader skips, its second word is "groups" or "species"
// and its first line has no comma, tab or quote, as a table's header would.
bool starts_like_plain_data(std::string_view text);

// The format of a file whose format is not given, by its name (without .gz) and then by
// start, its first bytes (uncompressed): detect when neither tells one.
DataFormat detect_format(const std::string& filename, std::string_view start);

// The bytes of a file's start that starts_like_plain_data() and detect_format() need at
// most.
inline constexpr std::size_t plain_data_lookahead = 4096;

}  // namespace richnull
