#pragma once

#include <string>
#include <string_view>

namespace richnull::batch {

// An interactive message as a batch program shows it: without the requests to hit
// Enter, since nothing waits for a key. Removes "  Hit enter." and " Hit enter." and
// the line "Hit enter to quit program.\n"; everything else stays as it is.
std::string striphitenter(std::string_view message);

}  // namespace richnull::batch
