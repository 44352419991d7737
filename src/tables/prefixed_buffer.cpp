/*
 * Serves a prefix string first and then the stream it came from. The get area starts by pointing
 * into the prefix. Once the prefix is used up, refills come from the rest in 64 KiB blocks, so a
 * caller reads one seamless stream.
 */
#include "tables/prefixed_buffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace richnull {

PrefixedBuffer::PrefixedBuffer(std::string prefix, std::streambuf& rest) : prefix_(std::move(prefix)), rest_(rest) {
  setg(prefix_.data(), prefix_.data(), prefix_.data() + prefix_.size());
}

PrefixedBuffer::int_type PrefixedBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::streamsize got = rest_.sgetn(block_.data(), static_cast<std::streamsize>(block_.size()));
  if (got <= 0) {
    setg(block_.data(), block_.data(), block_.data());
    return traits_type::eof();
  }
  setg(block_.data(), block_.data(), block_.data() + got);
  return traits_type::to_int_type(*gptr());
}

std::streamsize PrefixedBuffer::xsgetn(char_type* s, std::streamsize n) {
  std::streamsize done = 0;
  // What is buffered first, then large reads straight from the rest.
  const std::streamsize buffered = std::min<std::streamsize>(n, egptr() - gptr());
  if (buffered > 0) {
    std::memcpy(s, gptr(), static_cast<std::size_t>(buffered));
    gbump(static_cast<int>(buffered));
    done = buffered;
  }
  // When a request is larger than what is buffered, the remainder is read straight into s instead
  // of through the block. The get area is left empty, and the next underflow refills it from the
  // stream.
  if (done < n) {
    const std::streamsize got = rest_.sgetn(s + done, n - done);
    if (got > 0) done += got;
  }
  return done;
}

std::string read_prefix(std::streambuf& in, std::size_t n) {
  std::string prefix(n, '\0');
  const std::streamsize got = in.sgetn(prefix.data(), static_cast<std::streamsize>(n));
  // A failed or short read gives a shorter prefix, which is empty for an empty stream.
  prefix.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return prefix;
}

}  // namespace richnull
