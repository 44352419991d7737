/*
 * Presents gzip-compressed data read from another stream buffer as a stream buffer of its
 * uncompressed bytes. underflow pulls compressed blocks into in_ through fill_input, inflates them
 * into out_, and makes each non-empty output block the get area. member_ended_ and finished_ carry
 * state between calls: the end of a member resets inflate for the next one, and compressed input
 * running out is an error unless a member has just ended.
 */
#include "tables/gzip_buffer.h"

#include <zlib.h>

#include <utility>

#include "data/run_error.h"

namespace richnull {

// Keeps zlib's z_stream out of the header.
struct GzipBuffer::Stream {
  z_stream z{};
};

namespace {

// zlib's window bits for gzip data only, with the largest window.
constexpr int gzip_window_bits = 15 + 16;

}  // namespace

GzipBuffer::GzipBuffer(std::streambuf& compressed, std::string source)
    : compressed_(compressed), source_(std::move(source)), stream_(std::make_unique<Stream>()) {
  if (inflateInit2(&stream_->z, gzip_window_bits) != Z_OK) {
    throw RunError(RunError::Problem::out_of_memory, "not enough memory to uncompress " + source_);
  }
  // An empty get area, so that the first read calls underflow.
  setg(out_.data(), out_.data(), out_.data());
}

GzipBuffer::~GzipBuffer() { inflateEnd(&stream_->z); }

void GzipBuffer::damaged(const std::string& what) const {
  throw RunError(RunError::Problem::input_file, source_ + ": " + what);
}

bool GzipBuffer::fill_input() {
  const std::streamsize got = compressed_.sgetn(in_.data(), static_cast<std::streamsize>(in_.size()));
  // Zero or fewer bytes ends the compressed input.
  if (got <= 0) return false;
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): zlib takes bytes as unsigned char
  stream_->z.next_in = reinterpret_cast<Bytef*>(in_.data());
  stream_->z.avail_in = static_cast<uInt>(got);
  return true;
}

GzipBuffer::int_type GzipBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  z_stream& z = stream_->z;
  while (!finished_) {
    // The end is clean only when the last member has ended and no byte follows it.
    if (z.avail_in == 0 && !fill_input()) {
      if (!member_ended_) {
        damaged("the gzip-compressed data ends early: the file is truncated (an interrupted download or copy?)");
      }
      finished_ = true;
      break;
    }
    // The reset waits until more input exists, so that the end of the last member never leads to a
    // reset.
    if (member_ended_) {
      // Another member follows the one that ended.
      if (inflateReset(&z) != Z_OK) damaged("the gzip-compressed data cannot be read");
      member_ended_ = false;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): as above
    z.next_out = reinterpret_cast<Bytef*>(out_.data());
    z.avail_out = static_cast<uInt>(out_.size());
    const int status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_STREAM_END) {
      member_ended_ = true;
    } else if (status == Z_MEM_ERROR) {
      throw RunError(RunError::Problem::out_of_memory, "not enough memory to uncompress " + source_);
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      damaged(std::string("the gzip-compressed data is damaged (") + (z.msg != nullptr ? z.msg : "unknown error") +
              ")");
    }
    // A pass can yield no output, for instance while inflate reads only a member's header; the
    // loop then continues instead of reporting the end.
    const std::size_t made = out_.size() - z.avail_out;
    if (made > 0) {
      setg(out_.data(), out_.data(), out_.data() + made);
      return traits_type::to_int_type(*gptr());
    }
  }
  return traits_type::eof();
}

}  // namespace richnull
