#pragma once

#include <string>

namespace CLI {
class App;
}

namespace richnull::batch {

// The declared option nearest to a word that is not one, when it is near enough to be a
// typing slip ("--iteratons" -> "--iterations"); empty otherwise.
std::string nearest_option(const CLI::App& app, const std::string& typed);

}  // namespace richnull::batch
