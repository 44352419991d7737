#pragma once

#include <cstdint>

namespace richnull::baseline {

// The generator as a plain program has it: a function in a file of its own, with its
// table in process-wide statics and the state word behind a pointer. The yardstick for
// the speed of the program's generator.
double plainran2(std::int32_t* idum);

}  // namespace richnull::baseline
