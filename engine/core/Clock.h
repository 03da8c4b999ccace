#pragma once
// The virtual clock. Game time (scaled) and real time (unscaled) are kept in double precision
// and advance once per frame; everything that waits compares against them rather than summing
// deltas, so timings are exact to the frame whatever the frame rate.

#include <cstdint>

namespace engine {

// Slack for rounding when deciding whether a due time has been reached.
inline constexpr double kTimeEpsilon = 1e-6;

class Clock {
 public:
  void Advance(double realDelta) {
    ++frame_;
    unscaledDelta_ = realDelta;
    delta_ = realDelta * timeScale_;
    real_ += realDelta;
    time_ += delta_;
  }

  std::int64_t frame() const { return frame_; }
  double time() const { return time_; }
  double realTime() const { return real_; }
  double deltaTime() const { return delta_; }
  double unscaledDeltaTime() const { return unscaledDelta_; }
  double timeScale() const { return timeScale_; }
  void SetTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }

  // The clock that a wait or tween follows.
  double Now(bool ignoreTimeScale) const { return ignoreTimeScale ? real_ : time_; }

 private:
  std::int64_t frame_ = 0;
  double time_ = 0, real_ = 0, delta_ = 0, unscaledDelta_ = 0, timeScale_ = 1;
};

// Static facade over the current world's clock, for game code.
struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static double time();
  static double realtimeSinceStartup();
  static float timeScale();
  static void SetTimeScale(float scale);
  static std::int64_t frameCount();
};

}  // namespace engine
