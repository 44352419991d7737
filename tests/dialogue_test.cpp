/*
 * Runs the dialogue in-process at a fixed clock reading, and also through the built binary with
 * piped input. Each run checks the two prompts, the progress count, the status and what the name
 * reading leaves unread.
 */
#include "dialogue/run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/subprocess.h"
#include "support/tempdir.h"

namespace richnull {
namespace {

const std::string prompt1 =
    "What is the name of the file with data? (no more than 20 characters)\n"
    "File should be plain text in the format of:\n"
    "\nspecies 1 \nabundance of species 1 \nspecies 2\nabundance of species 2\netc."
    "\n\n for all species in your data set\n";
const std::string prompt2 =
    "Enter a file name for output (no more than 20 characters).\n"
    "IF FILE EXISTS, IT WILL BE ERASED.\n";

// The numbers 0 to 9999, each followed by a blank, with no newline.
std::string progress() {
  std::string p;
  for (int i = 0; i < 10000; ++i) p += std::to_string(i) + ' ';
  return p;
}

struct Console {
  std::string out, err, rest;
  int status;
};

Console run(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  // rest is what the dialogue left in the input once the run returned.
  const int status = runrichnull(in, out, err, ClockReading{1781568000, 250});
  std::string rest(std::istreambuf_iterator<char>(in), {});
  return {out.str(), err.str(), rest, status};
}

TEST(Dialogue, PromptsThenProgressOnOneLine) {
  const Console c = run("a.txt\nb.txt\n");
  EXPECT_EQ(c.out, prompt1 + prompt2 + progress());
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.status, 0);
}

TEST(Dialogue, NamesAreWordsAndOneCharacterAfterTheSecondIsConsumed) {
  // Two words on the first line: the second becomes the results file name, and only the
  // character right after it is consumed.
  EXPECT_EQ(run("a.txt b.txt\nleft\n").rest, "left\n");
  // White space before a name is skipped, and of the two blanks after b.txt only the first is
  // consumed.
  EXPECT_EQ(run("  a.txt\n\n\tb.txt  \nleft").rest, " \nleft");
  // A name longer than 20 characters is still read whole, and the newline after b.txt is the one
  // character consumed.
  EXPECT_EQ(run("a-name-much-longer-than-twenty-characters.txt\nb.txt\nx").rest, "x");
}

TEST(Dialogue, BinaryWithPipedInput) {
  const testing::TempDir dir;
  const auto r = testing::runprocess(RICHNULL_BINARY, {}, "a.txt\nb.txt\n", dir.path());
  EXPECT_EQ(r.out, prompt1 + prompt2 + progress());
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace richnull
