#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace richnull::batch {

// The declared option nearest to a word that is not one, when it is near enough to be a
// typing slip ("--iteratons" -> "--iterations"); empty otherwise.
std::string nearest_option(const CLI::App& app, const std::string& typed);

// The word of words nearest to typed, when it is near enough to be a typing slip; empty
// otherwise.
std::string nearest_word(const std::string& typed, const std::vector<std::string>& words);

// A check that a value is one of words, whose refusal names them and the nearest one:
// "site-rows" is none of plain, sites-rows, species-rows, long; did you mean sites-rows?
CLI::Validator one_of(std::vector<std::string> words);

}  // namespace richnull::batch
