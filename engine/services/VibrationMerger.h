#pragma once
// The game's haptic patterns pulse once per frame (a pour is 270 light pulses). Handed to a
// phone's vibration one by one, each call cuts the last short and the phone stutters (and a
// browser may start ignoring calls that come 60 times a second). This merges a run of pulses -
// one in each of consecutive frames - into one continuous vibration lasting from the run's second
// pulse to the end of its last, asked for in a few long requests:
//   - a pulse that starts a run is passed on as it is (a single tap stays a short tick);
//   - while the run goes on, the vibration is asked for in chunks of kChunkMs, renewed before
//     the current one runs out;
//   - the first frame without a pulse ends the run: what is still asked beyond the last pulse's
//     own end is cut (a shorter request, or 0 to stop).
// A request replaces the one before, as navigator.vibrate does. Times are real seconds.

#include <functional>

namespace engine {

class VibrationMerger {
 public:
  // Receives each request: a vibration of `ms` milliseconds from now, replacing any before; 0
  // stops the vibration.
  using Vibrate = std::function<void(int ms)>;

  static constexpr int kChunkMs = 1000;
  // A chunk is renewed once less than this is left of it.
  static constexpr double kRenewBefore = 0.3;

  explicit VibrationMerger(Vibrate vibrate) : vibrate_(std::move(vibrate)) {}

  // A pulse of `ms` milliseconds in the frame at real time `now`.
  void Pulse(double now, int ms);
  // After each frame's pulses (every frame, pulse or not): a frame without one ends the run.
  void EndFrame(double now);
  bool InRun() const { return inRun_; }

 private:
  void Ask(double now, int ms);

  Vibrate vibrate_;
  bool inRun_ = false;
  bool pulsedThisFrame_ = false;
  double askedUntil_ = 0;  // when the last request runs out
  double runEnd_ = 0;      // when the run's last pulse ends
};

}  // namespace engine
