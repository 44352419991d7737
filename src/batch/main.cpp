#include <unistd.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <thread>

#include "batch/batchrun.h"

int main(int argc, char** argv) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const richnull::ClockReading clock{static_cast<std::int64_t>(now.tv_sec),
                                     static_cast<std::int32_t>(now.tv_nsec / 1000000)};
  const auto seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const richnull::batch::BatchConsole console{
      std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
      clock,     seconds,   static_cast<int>(std::thread::hardware_concurrency())};
  const auto extensions = richnull::batch::makeextensions();
  return richnull::batch::runbatch(argc, argv, console, extensions);
}
