#include "batch/progress_bar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

namespace richnull::batch {
namespace {

TEST(ProgressBar, ShowsDoneRateAndTimeLeft) {
  EXPECT_EQ(ProgressBar::line(2500, 10000, 2.0),
            "[#######.......................] 2500/10000 iterations  1250/s  0:06 left");
  EXPECT_EQ(ProgressBar::line(10000, 10000, 4.0),
            "[##############################] 10000/10000 iterations  2500/s  0:00 left");
  EXPECT_EQ(ProgressBar::line(1, 10000, 1.0), "[..............................] 1/10000 iterations  1/s  2:46:39 left");
}

TEST(ProgressBar, SilentDuringTheFirstSecondThenRedrawnInPlace) {
  std::ostringstream terminal;
  ProgressBar bar(terminal, 100);
  bar.update(50, 0.5);
  bar.finish(100, 0.9);
  EXPECT_EQ(terminal.str(), "");  // a run under a second shows nothing

  ProgressBar slow(terminal, 100);
  slow.update(10, 1.0);
  slow.update(11, 1.1);  // too soon to redraw
  slow.update(20, 2.0);
  slow.finish(100, 3.0);
  std::string expected;
  for (const auto& [done, seconds] : {std::pair{10, 1.0}, std::pair{20, 2.0}, std::pair{100, 3.0}}) {
    expected += '\r';
    expected += ProgressBar::line(done, 100, seconds);
    expected += "    ";
  }
  EXPECT_EQ(terminal.str(), expected + "\n");
}

// Where standard error is a log, not a terminal: a line of its own once a minute, and
// nothing more at the end.
TEST(ProgressBar, WritesALineAMinuteWhereThereIsNoTerminal) {
  std::ostringstream log;
  ProgressBar bar(log, 40, "sizes", false);
  bar.update(1, 30.0);
  bar.update(5, 61.0);
  bar.update(6, 100.0);  // within a minute of the last line
  bar.update(9, 125.0);
  bar.finish(40, 400.0);
  EXPECT_EQ(log.str(),
            ProgressBar::line(5, 40, 61.0, "sizes") + "\n" + ProgressBar::line(9, 40, 125.0, "sizes") + "\n");
}

}  // namespace
}  // namespace richnull::batch
