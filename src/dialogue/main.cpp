#include <ctime>
#include <iostream>

#include "dialogue/run.h"

namespace {

// The one reading of the wall clock, taken before any output.
richnull::ClockReading readclock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec / 1000000)};
}

}  // namespace

int main() {
  const richnull::ClockReading clock = readclock();
  return richnull::runrichnull(std::cin, std::cout, std::cerr, clock);
}
