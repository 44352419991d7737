#pragma once

#include <cstddef>
#include <functional>

namespace richnull::summary {

// Runs work(i, caller) for every i below count on up to `threads` threads, the highest i
// first, each taken by the next free thread; caller says whether it runs on the thread
// that called. A failure, or a callback that throws to stop the work, ends every thread
// at its next i; the first exception is rethrown once all have joined.
void share_out(std::size_t count, int threads, const std::function<void(std::size_t, bool)>& work);

}  // namespace richnull::summary
