#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace richnull::batch {

// A one-line progress bar: steps done (iterations, or whatever unit it is given), rate
// and time left, redrawn in place on a terminal. Elsewhere (a log of a batch job) the same
// line is written once a minute, each on a line of its own. It stays silent for the first
// second, or the first minute, so that short runs show nothing.
class ProgressBar {
 public:
  ProgressBar(std::ostream& terminal, std::int64_t total, std::string unit = "iterations", bool on_terminal = true)
      : terminal_(terminal), total_(total), unit_(std::move(unit)), on_terminal_(on_terminal) {}

  // done iterations finished after `seconds` of running.
  void update(std::int64_t done, double seconds);
  // The run has ended; ends the bar's line if one was drawn.
  void finish(std::int64_t done, double seconds);

  // The line for done of total iterations after `seconds`, without the return before it.
  static std::string line(std::int64_t done, std::int64_t total, double seconds,
                          const std::string& unit = "iterations");

 private:
  std::ostream& terminal_;
  std::int64_t total_;
  std::string unit_;
  bool on_terminal_;
  bool drawn_ = false;
  double last_draw_ = 0;
};

}  // namespace richnull::batch
