#include "baseline/plain_ran2.h"

#include "reference/plain_ran2.h"

namespace richnull::baseline {

namespace {
reference::PlainRan2 state;  // one table for the whole process
}  // namespace

double plainran2(std::int32_t* idum) { return state(idum); }

}  // namespace richnull::baseline
