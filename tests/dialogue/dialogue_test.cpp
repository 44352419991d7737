// How the dialogue reads the two names and what it leaves unread for a later wait. A
// data file that does not exist stops the run right after the names, so what the wait
// consumed shows in what is left of the input.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dialogue/run.h"
#include "support/console.h"
#include "support/subprocess.h"
#include "support/temp_dir.h"

namespace richnull {
namespace {

const std::string cannot_open = "ERROR: Data input file could not be openned.  Program terminated.  Hit enter.\n";

using testing::Console;
using testing::prompts;

Console run(const std::string& input) { return testing::run_console(input, ClockReading{1781568000, 250}); }

TEST(Dialogue, NamesAreWordsAndTheWaitTakesOneKey) {
  struct Case {
    const char* input;
    const char* rest;  // what the name reading and the wait leave unread
  } const cases[] = {
      {"missing.txt\nout.txt\n\nleft", "left"},       // Enter after the name, Enter for the wait
      {"missing.txt out.txt\n\nleft", "left"},        // both names on the first line
      {"  missing.txt\n\n\tout.txt\nxleft", "left"},  // white space before the names is skipped
      {"missing.txt\nout.txt  \nleft", "\nleft"},     // a blank typed after the name ends the wait
      {"a-name-much-longer-than-twenty.txt\nb\nkleft", "left"},
  };
  for (const Case& c : cases) {
    const Console console = run(c.input);
    EXPECT_EQ(console.out, prompts) << c.input;
    EXPECT_EQ(console.err, cannot_open) << c.input;
    EXPECT_EQ(console.rest, c.rest) << c.input;
    EXPECT_EQ(console.status, 1) << c.input;
  }
}

TEST(Dialogue, EndOfInputGivesEmptyNamesAndNoWait) {
  const Console console = run("");
  EXPECT_EQ(console.out, prompts);
  EXPECT_EQ(console.err, cannot_open);
  EXPECT_EQ(console.status, 1);
}

TEST(Dialogue, BinaryKeepsOutputAndErrorsInOrderAndEndsOnEndOfInput) {
  const testing::TempDir dir;
  const auto r = testing::run_process(RICHNULL_BINARY, {}, "missing.txt\nout.txt\n", dir.path());
  EXPECT_EQ(r.out, prompts);
  EXPECT_EQ(r.err, cannot_open);
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(dir.exists("out.txt"));
}

}  // namespace
}  // namespace richnull
