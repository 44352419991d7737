#pragma once

#include <cstdint>

namespace richnull::r {

// What a run may claim: a quarter of the machine's memory, as richnull-batch takes by
// default, so that both choose the same strategy for the same table and so give the
// same rows. The largest 64-bit number where the memory cannot be read.
std::int64_t memory_budget();

}  // namespace richnull::r
