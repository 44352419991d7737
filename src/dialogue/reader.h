#pragma once

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>

#include "dialogue/dataset.h"

namespace richnull {

// The placement can reach pool index totind - 1 only while totind * 0.99999988 reaches it.
inline constexpr std::int64_t maxindividuals = 8333333;

// A data file that cannot be used. The message is the program's exact text; the stream
// says where it goes: the totals mismatch report goes to standard output, every other
// stop to standard error.
class DataStop : public std::runtime_error {
 public:
  enum class Stream { out, err };
  DataStop(Stream stream, const std::string& message) : std::runtime_error(message), stream_(stream) {}
  Stream stream() const { return stream_; }

 private:
  Stream stream_;
};

// Reads and checks the data file named filein, writes the species count and the total
// abundance on report, and returns the data set; throws DataStop for any problem.
DataSet readdata(const std::string& filein, std::ostream& report);

}  // namespace richnull
