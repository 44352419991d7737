/*
 * Reads a separated text file field by field from a stream buffer, handling quoted fields, doubled
 * quotes and CR, LF or CRLF line ends. Bytes wait in one buffer between pos_ and end_, followed by
 * a 0 byte that stops the scan of unquoted fields. refill moves the bytes still needed to the
 * front, grows the buffer when full and reads more. next starts the file once, skips empty lines
 * and hands out one Field at a time, whose last flag ends the record.
 */
#include "tables/delimited_reader.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <utility>

#include "data/limits.h"
#include "data/run_error.h"

namespace richnull {

namespace {

// The buffer grows for a longer line; a block this size keeps the reads few.
constexpr std::size_t first_block = std::size_t{64} << 10;
// How much of a field a message shows at most.
constexpr std::size_t shown_length = 60;

[[noreturn]] void stop(const std::string& source, TextPosition at, const std::string& what) {
  throw RunError(RunError::Problem::table, where(source, at) + ": " + what);
}

std::string shown(std::string_view text) {
  if (text.size() <= shown_length) return std::string(text);
  return std::string(text.substr(0, shown_length)) + "...";
}

}  // namespace

DelimitedReader::DelimitedReader(std::streambuf& in, std::string source, char separator)
    : in_(in), source_(std::move(source)), separator_(separator), buffer_(first_block + 1, 0) {
  // special_ marks the bytes that end an unquoted scan: the separator, line breaks and 0, which is
  // the sentinel kept in the extra byte past the block.
  special_[static_cast<unsigned char>(separator)] = true;
  special_['\n'] = true;
  special_['\r'] = true;
  special_[0] = true;
}

void DelimitedReader::field_too_long(TextPosition at) const {
  stop(source_, at,
       "the field is longer than " + std::to_string(max_word_length) +
           " bytes, the most a name or a count may take: is this a table, and is the separator right?");
}

bool DelimitedReader::refill(std::size_t& keep) {
  if (eof_) return false;
  // The record's length counts from its first byte in the whole stream, so an overlong line fails
  // here before the buffer grows for it.
  if (in_record_ && consumed_ + end_ - record_start_ > max_line_length) {
    throw RunError(RunError::Problem::table, where_line(source_, record_line_) + ": the line is longer than " +
                                                 std::to_string(max_line_length) +
                                                 " bytes, the most richnull-batch reads: is this a table?");
  }
  // Bytes before keep are dropped and keep, pos_ and end_ shift down with them, so a field start
  // passed as keep becomes 0 and still points at the field.
  const std::size_t shift = keep;
  consumed_ += shift;
  std::memmove(buffer_.data(), buffer_.data() + shift, end_ - shift);
  pos_ -= shift;
  end_ -= shift;
  keep = 0;
  // A line longer than the buffer: the buffer grows to hold it.
  if (end_ + 1 >= buffer_.size()) buffer_.resize(2 * buffer_.size() - 1, 0);
  const auto room = static_cast<std::streamsize>(buffer_.size() - 1 - end_);
  std::streamsize got = 0;
  try {
    got = in_.sgetn(buffer_.data() + end_, room);
  } catch (const std::ios_base::failure& failure) {
    // A file stream reports a failed read (a folder, a bad disk) by throwing.
    throw RunError(RunError::Problem::input_file, "cannot read " + source_ + ": " + failure.code().message());
  }
  if (got <= 0) {
    eof_ = true;
    buffer_[end_] = 0;
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  buffer_[end_] = 0;
  return true;
}

void DelimitedReader::begin() {
  begun_ = true;
  // Reads until three bytes are at hand or the file ends, so a short read cannot hide the UTF-8
  // byte order mark.
  while (end_ - pos_ < 3 && refill(pos_)) {
  }
  const std::string_view mark = "\xEF\xBB\xBF";
  if (std::string_view(buffer_.data() + pos_, std::min<std::size_t>(3, end_ - pos_)) == mark) pos_ += 3;
}

bool DelimitedReader::skip_empty_lines() {
  for (;;) {
    if (pos_ == end_ && !refill(pos_)) return false;
    const char c = buffer_[pos_];
    if (c != '\n' && c != '\r') return true;
    ++pos_;
    if (c == '\r') {
      if (pos_ == end_) refill(pos_);
      if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
    }
    ++line_;
  }
}

bool DelimitedReader::next(Field& field) {
  if (!begun_) begin();
  // record_start_ and record_line_ feed the line-length check in refill and its message.
  if (!in_record_) {
    // Empty lines between records hold no record.
    if (!skip_empty_lines()) return false;
    in_record_ = true;
    column_ = 1;
    record_start_ = consumed_ + pos_;
    record_line_ = line_;
  }
  next_field(field);
  return true;
}

void DelimitedReader::next_field(Field& field) {
  field.at = {line_, column_};
  field.quoted = false;
  if (pos_ == end_) refill(pos_);
  // A quote opens a quoted field only as the field's first byte; anywhere else it is ordinary
  // text.
  if (pos_ < end_ && buffer_[pos_] == '"') {
    read_quoted(field);
  } else {
    read_unquoted(field);
  }
}

bool DelimitedReader::read_record(std::vector<OwnedField>& fields) {
  fields.clear();
  Field field;
  while (next(field)) {
    // field.text may point into the buffer, which the next read moves, so each field is copied
    // before reading on.
    fields.push_back({std::string(field.text), field.quoted, field.at});
    if (field.last) break;
  }
  return !fields.empty();
}

void check_record_length(const std::vector<DelimitedReader::OwnedField>& record, std::size_t header_fields,
                         const std::string& source) {
  // Extra fields are reported at the first one past the header, missing fields at the row's last
  // field.
  if (record.size() > header_fields) {
    stop(source, record[header_fields].at,
         "the row has more fields than the " + std::to_string(header_fields) + " of the header");
  }
  if (record.size() < header_fields) {
    stop(source, record.back().at,
         "the row ends after " + std::to_string(record.size()) + (record.size() == 1 ? " field" : " fields") +
             "; the header has " + std::to_string(header_fields));
  }
}

void DelimitedReader::read_unquoted(Field& field) {
  std::size_t start = pos_;
  std::size_t p = pos_;
  for (;;) {
    while (!special_[static_cast<unsigned char>(buffer_[p])]) ++p;
    if (p < end_) {
      if (buffer_[p] == 0) {  // a 0 byte of the text, not the end of the buffer
        ++p;
        continue;
      }
      break;
    }
    // A field already past max_word_length fails before more is read, so one endless field cannot
    // grow the buffer without bound.
    if (p - start > max_word_length) field_too_long(field.at);
    pos_ = p;
    const bool more = refill(start);
    p = pos_;
    if (!more) break;
  }
  const std::size_t length = p - start;
  if (length > max_word_length) field_too_long(field.at);
  pos_ = p;
  end_field(field, start);
  // The view stays valid only until the next refill moves the buffer.
  field.text = std::string_view(buffer_.data() + start, length);
}

void DelimitedReader::read_quoted(Field& field) {
  ++pos_;
  unquoted_.clear();
  for (;;) {
    if (pos_ == end_ && !refill(pos_)) stop(source_, field.at, "the quoted field that starts here is never closed");
    const char* const from = buffer_.data() + pos_;
    const auto* const quote = static_cast<const char*>(std::memchr(from, '"', end_ - pos_));
    const std::size_t length = quote != nullptr ? static_cast<std::size_t>(quote - from) : end_ - pos_;
    unquoted_.append(from, length);
    if (unquoted_.size() > max_word_length) field_too_long(field.at);
    // Line breaks inside the quotes advance line_, so later positions stay right.
    line_ += static_cast<std::uint64_t>(std::count(from, from + length, '\n'));
    pos_ += length;
    if (quote == nullptr) continue;
    ++pos_;
    if (pos_ == end_) refill(pos_);
    // Two quotes in a row stand for one quote in the text, and the field goes on.
    if (pos_ < end_ && buffer_[pos_] == '"') {
      unquoted_ += '"';
      ++pos_;
      continue;
    }
    break;
  }
  // Only the separator, a line break or the file's end may follow the closing quote; "ab"c fails.
  if (pos_ < end_) {
    const char c = buffer_[pos_];
    if (c != separator_ && c != '\n' && c != '\r') {
      stop(source_, field.at,
           "text after the closing quote of \"" + shown(unquoted_) +
               R"msg(": a quote inside a quoted field is written twice (""))msg");
    }
  }
  field.quoted = true;
  // The text now lives in unquoted_, so no buffer byte needs to be kept.
  std::size_t keep = pos_;
  end_field(field, keep);
  field.text = unquoted_;
}

void DelimitedReader::end_field(Field& field, std::size_t& keep) {
  if (pos_ == end_) refill(keep);
  // Nothing after the field means the file has ended, which ends the record too.
  if (pos_ == end_) {
    field.last = true;
    in_record_ = false;
    end_record();
    return;
  }
  const char c = buffer_[pos_++];
  if (c == separator_) {
    field.last = false;
    ++column_;
    return;
  }
  // A line feed, or a carriage return with or without one.
  if (c == '\r') {
    // A CR followed by LF, even when the two arrive in separate reads, is taken as one line end.
    if (pos_ == end_) refill(keep);
    if (pos_ < end_ && buffer_[pos_] == '\n') ++pos_;
  }
  field.last = true;
  in_record_ = false;
  end_record();
}

}  // namespace richnull
