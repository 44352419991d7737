#include "batch/hitenter.h"

#include <array>

namespace richnull::batch {

std::string striphitenter(std::string_view message) {
  // The whole line first, then the longer phrase before the one it contains.
  constexpr std::array<std::string_view, 3> phrases{"Hit enter to quit program.\n", "  Hit enter.", " Hit enter."};
  std::string text(message);
  for (const std::string_view phrase : phrases) {
    for (std::size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase, at)) {
      text.erase(at, phrase.size());
    }
  }
  return text;
}

}  // namespace richnull::batch
