/*
 * Checks that striphitenter turns each stop message the interactive program prints into the batch
 * program's text, removing only the request to hit enter. A table pairs every interactive message
 * with its expected batch form, and one test walks the table comparing the two.
 */
#include "batch/hitenter.h"

#include <gtest/gtest.h>

namespace richnull::batch {
namespace {

// One stop message in two forms: the batch text must equal the interactive text with the hit-enter
// phrase cut out. For example, "terminated.  Hit enter. \n" becomes "terminated. \n", so the
// trailing space before the line break stays.
struct Message {
  // Text as the interactive program writes it. The phrase varies: "  Hit enter.", " Hit enter."
  // after one space, or a whole line "Hit enter to quit program.\n".
  const char* interactive;
  // Expected text with the phrase and the spaces before it removed. Messages without the phrase
  // are identical in both fields.
  const char* batch;
};

// Every stop message of the data file reader and the memory stop, as the interactive
// program writes them and as the batch program must.
constexpr Message messages[] = {
    {"ERROR: Data input file could not be openned.  Program terminated.  Hit enter.\n",
     "ERROR: Data input file could not be openned.  Program terminated.\n"},
    {"ERROR in reading data for number of samples. Program terminated.  Hit enter.\n",
     "ERROR in reading data for number of samples. Program terminated.\n"},
    {"ERROR in reading data for sample abundance 12. Program terminated.  Hit enter.\n",
     "ERROR in reading data for sample abundance 12. Program terminated.\n"},
    {"ERROR in number of groups read from file.\nMust be a number less than the number of samples.\nProgram "
     "terminated.  Hit enter.\n",
     "ERROR in number of groups read from file.\nMust be a number less than the number of samples.\nProgram "
     "terminated.\n"},
    {"ERROR in reading number of samples in group 3.\nProgram terminated. Hit enter.\n",
     "ERROR in reading number of samples in group 3.\nProgram terminated.\n"},
    {"No 'species' label in input file.  Program terminated.  Hit enter. \n",
     "No 'species' label in input file.  Program terminated. \n"},
    {"Error - your sample abundances do not match the overall abundance\nSum of sample abundances = 7\n"
     "Sum of species abundances = 8\n\nPlease correct file data and re-run program\nHit enter to quit program.\n",
     "Error - your sample abundances do not match the overall abundance\nSum of sample abundances = 7\n"
     "Sum of species abundances = 8\n\nPlease correct file data and re-run program\n"},
    {"ERROR in groups: the group sizes add up to more than the number of samples.\nProgram terminated.  Hit enter.\n",
     "ERROR in groups: the group sizes add up to more than the number of samples.\nProgram terminated.\n"},
    {"ERROR in reading abundance for species 4.\nProgram terminated.  Hit enter.\n",
     "ERROR in reading abundance for species 4.\nProgram terminated.\n"},
    {"ERROR: the data set holds more individuals than the program can place (at most 8333333).\nProgram terminated.  "
     "Hit enter.\n",
     "ERROR: the data set holds more individuals than the program can place (at most 8333333).\nProgram terminated.\n"},
    {"ERROR: not enough memory for this data set.\nProgram terminated.  Hit enter.\n",
     "ERROR: not enough memory for this data set.\nProgram terminated.\n"},
    // Text without the phrases stays as it is.
    {"couldn't open output file\n", "couldn't open output file\n"},
};

TEST(StripHitEnter, LeavesEveryMessageWithoutItsRequestToHitEnter) {
  // EXPECT_EQ does not stop at the first mismatch, so every message that fails is reported in one
  // run.
  for (const Message& m : messages) EXPECT_EQ(striphitenter(m.interactive), m.batch);
}

}  // namespace
}  // namespace richnull::batch
