#include <unistd.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "batch/batch_run.h"

int main(int argc, char** argv) {
  const richnull::ClockReading clock = richnull::read_clock();
  const auto seconds = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const richnull::batch::BatchConsole console{
      std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
      clock,     seconds,   static_cast<int>(std::thread::hardware_concurrency())};
  return richnull::batch::run_batch(argc, argv, console);
}
