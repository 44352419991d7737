/*
 * Takes one clock reading, then runs the interactive program on the console streams and returns
 * its exit status.
 */
#include <iostream>

#include "dialogue/run.h"

int main() {
  const richnull::ClockReading clock = richnull::read_clock();
  return richnull::run_richnull(std::cin, std::cout, std::cerr, clock);
}
