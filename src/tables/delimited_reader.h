#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "tables/text_position.h"

namespace richnull {

// Reads delimited text (comma- or tab-separated, or any one separator) field by field,
// with the quoting of RFC 4180: a field in double quotes may hold the separator, line
// breaks and doubled quotes (""), which stand for one. A quote inside a field that does
// not start with one is taken as it is, as most writers of tab-separated text mean it. A UTF-8 byte order mark at the
// start is skipped; records end at a line feed, a carriage return and line feed, or a
// lone carriage return; empty lines between records are skipped. Every field knows its
// line and column, and every malformed field stops the reading with a RunError naming
// them. The text is read in large blocks: memory stays at the longest line, whatever the
// size of the file. A field longer than max_word_length or a record longer than
// max_line_length (data/limits.h) stops the reading too: such text is no table (a device,
// a binary file), and would otherwise fill the memory.
class DelimitedReader {
 public:
  struct Field {
    std::string_view text;  // without the quotes; valid until the next call
    bool quoted = false;
    TextPosition at;
    bool last = false;  // the last field of its record
  };

  // A field kept beyond the next call.
  struct OwnedField {
    std::string text;
    bool quoted = false;
    TextPosition at;
  };

  // source names the text in messages (the file name as given).
  DelimitedReader(std::streambuf& in, std::string source, char separator);

  // The next field; false when no record is left. Throws RunError for text after a
  // closing quote or a quoted field that never closes.
  bool next(Field& field);

  // The next whole record, or the rest of the current one; false when no record is left.
  bool read_record(std::vector<OwnedField>& fields);

  // The remaining fields of the current record, for tables of counts: a field of 1 to 18
  // digits and nothing else goes to on_count(column, value) without further ado, unless
  // it is 0, which is skipped; every other field goes, in full, to on_field(field).
  // Returns the column of the record's last field, after it. Reads exactly what calls of
  // next() would.
  template <class OnCount, class OnField>
  std::uint64_t read_counts(OnCount&& on_count, OnField&& on_field);

  const std::string& source() const { return source_; }
  // The line the reader has reached: that of the next field, or one past the last line.
  std::uint64_t line() const { return line_; }

 private:
  // Bytes the fast path of read_counts() wants ahead before it reads a field.
  static constexpr std::size_t lookahead = 64;

  enum class Plain { none, separator, record_end };
  Plain plain_count(const char* p, const char* stop, std::int64_t& value, const char*& next) const;
  // Skips the empty lines before a record; false at the end of the text.
  bool skip_empty_lines();
  // The next field of a record that has one more.
  void next_field(Field& field);

  // Moves the unread bytes from keep on to the front of the buffer, reads more after
  // them and returns how far keep moved; false when nothing more could be read.
  bool refill(std::size_t& keep);
  // The first block, without its byte order mark.
  void begin();
  // After the field's text: consumes its terminator and sets field.last.
  void end_field(Field& field, std::size_t& keep);
  void read_quoted(Field& field);
  void read_unquoted(Field& field);
  [[noreturn]] void field_too_long(TextPosition at) const;
  void end_record() {
    ++line_;
    column_ = 1;
  }

  std::streambuf& in_;
  std::string source_;
  char separator_;
  std::vector<char> buffer_;  // the bytes [pos_, end_) are unread; buffer_[end_] is 0
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool eof_ = false;
  bool begun_ = false;
  bool in_record_ = false;  // a field of the current record is still to come
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 1;
  std::uint64_t consumed_ = 0;      // the bytes of the text before buffer_[0]
  std::uint64_t record_start_ = 0;  // where the current record starts in the text
  std::uint64_t record_line_ = 1;
  std::string unquoted_;             // the text of the last quoted field
  std::array<bool, 256> special_{};  // the bytes that may end an unquoted field's text, and 0
};

// How a field that starts at p ends when it is a plain count of 1 to 18 digits: at a
// separator, at the end of its record, or not at all (any other field). Sets value and
// next, the first byte after the field and its end. *stop is 0, and so is no separator.
inline DelimitedReader::Plain DelimitedReader::plain_count(const char* p, const char* stop, std::int64_t& value,
                                                           const char*& next) const {
  const char* q = p;
  // 19 digits are too many for this path; a 19th is looked at, never added, as it could
  // overflow the value.
  while (q - p < 19 && static_cast<unsigned char>(*q - '0') < 10) {
    if (q - p < 18) value = value * 10 + (*q - '0');
    ++q;
  }
  const std::ptrdiff_t digits = q - p;
  if (digits == 0 || digits > 18) return Plain::none;
  next = q + 1;
  if (*q == separator_) return Plain::separator;
  if (*q == '\n') return Plain::record_end;
  if (*q == '\r' && q[1] == '\n') {
    next = q + 2;
    return Plain::record_end;
  }
  next = q;
  return q == stop && eof_ ? Plain::record_end : Plain::none;
}

template <class OnCount, class OnField>
std::uint64_t DelimitedReader::read_counts(OnCount&& on_count, OnField&& on_field) {
  if (!begun_) begin();
  Field field;
  const char* p = buffer_.data() + pos_;
  const char* stop = buffer_.data() + end_;
  std::uint64_t column = column_;
  const char separator = separator_;
  while (in_record_) {
    if (stop - p < static_cast<std::ptrdiff_t>(lookahead) && !eof_) {
      pos_ = static_cast<std::size_t>(p - buffer_.data());
      refill(pos_);
      p = buffer_.data() + pos_;
      stop = buffer_.data() + end_;
    }
    // Most cells of a community table are 0.
    if (p[0] == '0' && p[1] == separator) {
      p += 2;
      ++column;
      continue;
    }
    std::int64_t value = 0;
    const char* after = p;
    const Plain plain = plain_count(p, stop, value, after);
    if (plain != Plain::none) {
      if (value != 0) on_count(column, value);
      p = after;
      if (plain == Plain::separator) {
        ++column;
        continue;
      }
      pos_ = static_cast<std::size_t>(p - buffer_.data());
      in_record_ = false;
      end_record();
      return column;
    }
    pos_ = static_cast<std::size_t>(p - buffer_.data());
    column_ = column;
    next_field(field);
    on_field(field);
    if (field.last) return field.at.column;
    p = buffer_.data() + pos_;
    stop = buffer_.data() + end_;
    column = column_;
  }
  return column_;
}

// Fails unless a record read by read_record() has exactly as many fields as the header
// of its file, naming the first field too many or the last one of a short record.
void check_record_length(const std::vector<DelimitedReader::OwnedField>& record, std::size_t header_fields,
                         const std::string& source);

}  // namespace richnull
