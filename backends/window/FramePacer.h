#pragma once
// Frame pacing without vsync: each frame ends by sleeping until its deadline, one period after
// the last. A frame that overran by more than a period moves the deadlines on instead of
// hurrying to catch up, so a hitch costs one slow frame rather than a burst of fast ones.

#include <chrono>

namespace window {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FramePacer(double framesPerSecond = 60);

  // Sleeps until the frame's deadline; returns the real seconds since the previous call (the
  // period on the first call), capped at `maxDelta`.
  double Wait(double maxDelta = 0.1);
  double period() const { return period_.count(); }

 private:
  std::chrono::duration<double> period_;
  Clock::time_point deadline_;
  Clock::time_point last_;
  bool started_ = false;
};

}  // namespace window
