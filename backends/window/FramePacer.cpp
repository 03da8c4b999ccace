/*
 * Holds frames to a fixed period by sleeping until a deadline, and reports the time between calls.
 */
#include "window/FramePacer.h"

#include <algorithm>
#include <thread>

namespace window {

// Rates below 1 count as 1, which also avoids dividing by zero.
FramePacer::FramePacer(double framesPerSecond) : period_(1.0 / std::max(1.0, framesPerSecond)) {}

double FramePacer::Wait(double maxDelta) {
  const auto period = std::chrono::duration_cast<Clock::duration>(period_);
  if (!started_) {
    started_ = true;
    last_ = Clock::now();
    deadline_ = last_ + period;
    return period_.count();
  }
  auto now = Clock::now();
  if (now < deadline_) {
    std::this_thread::sleep_until(deadline_);
    now = Clock::now();
  }
  // Late by more than a period: start counting again from now.
  deadline_ = now - deadline_ > period ? now + period : deadline_ + period;
  const double delta = std::chrono::duration<double>(now - last_).count();
  // Uncapped, so time beyond maxDelta is dropped, not carried over.
  last_ = now;
  return std::min(delta, maxDelta);
}

}  // namespace window
