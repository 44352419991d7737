/*
 * Suggests the word a user probably meant. nearest_word keeps the candidate with the smallest edit
 * distance below a bound set by the typed word's length. one_of builds a CLI11 validator whose
 * refusal lists the allowed words and that suggestion. nearest_option gathers an app's long and
 * short option names and suggests the nearest to an unknown one.
 */
#include "batch/usage_hint.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <utility>
#include <vector>

#include "data/edit_distance.h"

namespace richnull::batch {

namespace {

// Most a slip changes: a character or two, and never most of a short word.
std::size_t slip_bound(const std::string& word) { return std::min<std::size_t>(2, word.size() / 3) + 1; }

}  // namespace

std::string nearest_word(const std::string& typed, const std::vector<std::string>& words) {
  std::string nearest;
  // Only distances below the bound count. For "--iteratons" (11 characters) the bound is min(2, 3)
  // + 1 = 3, so at most two edits; a two-letter word gets bound 1, which only an exact match
  // beats.
  std::size_t best = slip_bound(typed);
  for (const std::string& word : words) {
    const std::size_t distance = edit_distance(typed, word);
    // The comparison is strict, so among equally near words the first in words wins.
    if (distance < best) {
      best = distance;
      nearest = word;
    }
  }
  return nearest;
}

CLI::Validator one_of(std::vector<std::string> words) {
  return {[words = std::move(words)](const std::string& typed) {
            if (std::find(words.begin(), words.end(), typed) != words.end()) return std::string();
            std::string message = "\"" + typed + "\" is none of ";
            for (std::size_t i = 0; i < words.size(); ++i) message.append(i == 0 ? "" : ", ").append(words[i]);
            const std::string nearest = nearest_word(typed, words);
            if (!nearest.empty()) message.append("; did you mean ").append(nearest).append("?");
            return message;
          },
          "", "one_of"};
}

std::string nearest_option(const CLI::App& app, const std::string& typed) {
  // An option's value may be attached: --iteratons=5.
  const std::string word = typed.substr(0, typed.find('='));
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return nearest_word(word, names);
}

}  // namespace richnull::batch
