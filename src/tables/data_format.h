#pragma once

#include <string>
#include <string_view>

namespace richnull {

// The layouts richnull-batch reads its data in. detect: plain when the file starts like
// a plain data file; the table layouts are never guessed.
enum class DataFormat { detect, plain, sites_rows, species_rows, long_table };

// "plain", "sites-rows", "species-rows" or "long"; false for any other name.
bool parse_data_format(const std::string& name, DataFormat& format);
const char* data_format_name(DataFormat format);
inline bool is_table(DataFormat format) {
  return format == DataFormat::sites_rows || format == DataFormat::species_rows || format == DataFormat::long_table;
}

// The separator a file's name tells: ',' for .csv, a tab for .tsv and .tab (in any case);
// 0 when the name tells none.
char separator_from_name(const std::string& filename);
// The separator of --sep: one character other than a quote or a line break, or "tab";
// 0 for anything else.
char parse_separator(const std::string& text);

// Whether text, the start of a file, begins like a plain data file: its first word is
// "samples" (or "species" or "groups"); or, in the older files without a samples
// section whose first word the reader skips, its second word is "groups" or "species"
// and its first line has no comma, tab or quote, as a table's header would.
bool starts_like_plain_data(std::string_view text);

// The bytes of a file's start that starts_like_plain_data() needs at most.
inline constexpr std::size_t plain_data_lookahead = 4096;

}  // namespace richnull
