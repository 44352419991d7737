#pragma once

#include <cstdint>

#include "sampling/engine.h"

namespace richnull::sampling {

// The number of marked items among `draws` items drawn without replacement from an urn
// of `good` marked and `bad` unmarked items: an exact hypergeometric variate. Small
// cases simulate the draws one by one; larger ones use the ratio-of-uniforms method
// with Stadlober's table-mountain hat (HRUA), which is exact for any parameters because
// the hat bounds every log-concave distribution. draws must not exceed good + bad.
std::int64_t hypergeometric(Engine& engine, std::int64_t good, std::int64_t bad, std::int64_t draws);

// log(k!) for k >= 0: a table for small k, Stirling's series beyond it.
double log_factorial(std::int64_t k);

}  // namespace richnull::sampling
