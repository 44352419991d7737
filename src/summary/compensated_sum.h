#pragma once

#include <cmath>

namespace richnull::summary {

// A running sum that carries the rounding error of every addition along (Neumaier's
// variant of Kahan summation). The log-ratios below add millions of small terms of one
// sign; a plain double sum would lose up to log2(terms) bits, this one loses none.
class CompensatedSum {
 public:
  void add(double term) {
    const double next = sum_ + term;
    if (std::fabs(sum_) >= std::fabs(term)) {
      carry_ += (sum_ - next) + term;
    } else {
      carry_ += (term - next) + sum_;
    }
    sum_ = next;
  }
  double value() const { return sum_ + carry_; }

 private:
  double sum_ = 0.0;
  double carry_ = 0.0;
};

}  // namespace richnull::summary
