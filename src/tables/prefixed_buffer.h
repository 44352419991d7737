#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace richnull {

// A stream buffer that gives the bytes already read from a stream (its prefix) and then
// the rest of that stream: a file's start can be looked at and the whole file still
// read once, from a pipe too.
class PrefixedBuffer : public std::streambuf {
 public:
  PrefixedBuffer(std::string prefix, std::streambuf& rest);

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char_type* s, std::streamsize n) override;

 private:
  std::string prefix_;
  std::streambuf& rest_;
  std::array<char, 1 << 16> block_{};
};

// Reads up to n bytes of in into a string: the prefix for a PrefixedBuffer.
std::string read_prefix(std::streambuf& in, std::size_t n);

}  // namespace richnull
