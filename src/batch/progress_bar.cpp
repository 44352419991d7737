/*
 * Draws a run's progress line. line builds the text from the steps done, the total and the elapsed
 * seconds, and both paths of update use it. On a terminal, update redraws the line in place behind
 * a carriage return: not in the first second, then at most every 0.2 s. Elsewhere it writes the
 * line on a new line of its own once a minute. drawn_ and last_draw_ carry this timing from call
 * to call, and finish ends a terminal line only if one was drawn.
 */
#include "batch/progress_bar.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

namespace richnull::batch {

namespace {

constexpr double quiet_seconds = 1.0;
constexpr double redraw_seconds = 0.2;
constexpr double log_seconds = 60.0;
constexpr int bar_width = 30;

std::string clock_time(double seconds) {
  // Rounded to whole seconds, so 3725.4 gives "1:02:05" and 125 gives "2:05".
  const auto whole = std::llround(seconds);
  std::array<char, 32> text{};
  if (whole >= 3600) {
    std::snprintf(text.data(), text.size(), "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text.data(), text.size(), "%lld:%02lld", whole / 60, whole % 60);
  }
  return text.data();
}

}  // namespace

std::string ProgressBar::line(std::int64_t done, std::int64_t total, double seconds, const std::string& unit) {
  // A total of 0 shows as a full bar instead of dividing by zero.
  const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1.0;
  const auto filled = static_cast<int>(fraction * bar_width);
  std::string text = "[";
  text.append(static_cast<std::size_t>(filled), '#');
  text.append(static_cast<std::size_t>(bar_width - filled), '.');
  text += "] " + std::to_string(done) + "/" + std::to_string(total) + " " + unit;
  if (seconds > 0 && done > 0) {
    const double rate = static_cast<double>(done) / seconds;
    std::array<char, 32> rate_text{};
    std::snprintf(rate_text.data(), rate_text.size(), "  %.0f/s", rate);
    text += rate_text.data();
    // The time left is the remaining steps over the rate: 250 of 1000 in 5 s is 50/s, and 750/50
    // gives "0:15 left".
    text += "  " + clock_time(static_cast<double>(total - done) / rate) + " left";
  }
  return text;
}

void ProgressBar::update(std::int64_t done, double seconds) {
  if (!on_terminal_) {
    // last_draw_ starts at 0, so the first log line comes only after a minute.
    if (seconds - last_draw_ < log_seconds) return;
    terminal_ << line(done, total_, seconds, unit_) << '\n' << std::flush;
    last_draw_ = seconds;
    return;
  }
  if (seconds < quiet_seconds || (drawn_ && seconds - last_draw_ < redraw_seconds)) return;
  // The trailing blanks wipe what a longer earlier line left.
  terminal_ << '\r' << line(done, total_, seconds, unit_) << "    " << std::flush;
  drawn_ = true;
  last_draw_ = seconds;
}

void ProgressBar::finish(std::int64_t done, double seconds) {
  // Off a terminal, each line already ended with its own newline.
  if (!drawn_ || !on_terminal_) return;
  terminal_ << '\r' << line(done, total_, seconds, unit_) << "    \n" << std::flush;
}

}  // namespace richnull::batch
