#pragma once

#include <iosfwd>
#include <string>

#include "data/dataset.h"

namespace richnull {

// How the reader tells what it refuses, and within which limits. plain: the interactive
// program's messages, rules and limits (interactive_limits in data/limits.h). precise,
// for richnull-batch: the same rules and a few stricter ones (a samples section is
// required, a number must be a whole word, a last name needs its abundance, lines are
// capped), with messages that name the file, the line, the word and the reason, within
// richnull-batch's limits (batch_limits).
enum class Diagnosis { plain, precise };

// Reads and checks the data file named filein, writes the species count and the total
// abundance on report, and returns the data set; throws RunError for any problem.
DataSet read_data(const std::string& filein, std::ostream& report, Diagnosis diagnosis = Diagnosis::plain);

// The two halves of read_data(), apart so that they also run on text in memory; filein
// names the text in precise messages.

// Reads the samples, groups and species sections from text already open.
DataSet parse_data(std::istream& text, Diagnosis diagnosis = Diagnosis::plain, const std::string& filein = "");

// Writes the species count and the total abundance on report, then checks that the
// sample total matches the species total and that the placements can take them all.
void check_data(const DataSet& data, std::ostream& report, Diagnosis diagnosis = Diagnosis::plain,
                const std::string& filein = "");

}  // namespace richnull
