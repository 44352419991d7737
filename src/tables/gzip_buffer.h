#pragma once

#include <array>
#include <memory>
#include <streambuf>
#include <string>

namespace richnull {

// A stream buffer that gives the uncompressed bytes of gzip-compressed data read from
// another stream buffer, block by block: a compressed file is never written out whole,
// to disk or to memory. Members one after another (as cat a.gz b.gz makes them) are
// read as one text. Throws RunError naming source for data that is not gzip, that is
// damaged, or that ends before its last member does (a truncated download).
class GzipBuffer : public std::streambuf {
 public:
  GzipBuffer(std::streambuf& compressed, std::string source);
  ~GzipBuffer() override;
  GzipBuffer(const GzipBuffer&) = delete;
  GzipBuffer& operator=(const GzipBuffer&) = delete;
  GzipBuffer(GzipBuffer&&) = delete;
  GzipBuffer& operator=(GzipBuffer&&) = delete;

 protected:
  int_type underflow() override;

 private:
  struct Stream;
  // Reads more compressed bytes; false at the end of the compressed stream.
  bool fill_input();
  [[noreturn]] void damaged(const std::string& what) const;

  std::streambuf& compressed_;
  std::string source_;
  std::unique_ptr<Stream> stream_;
  std::array<char, 1 << 16> in_{};
  std::array<char, 1 << 17> out_{};
  bool member_ended_ = false;  // the last member read came to its end
  bool finished_ = false;
};

// Whether the first bytes of a file are those of gzip-compressed data.
inline bool starts_like_gzip(const std::string& start) {
  return start.size() >= 2 && start[0] == '\x1f' && start[1] == '\x8b';
}

}  // namespace richnull
