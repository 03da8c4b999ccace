#pragma once
// Haptics that keep every pulse with the frame and the times it came in: for tests, and for the
// headless runner, whose trace writes a `haptic` line per pulse through the listener.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/services/Haptics.h"

namespace engine {

struct HapticPulse {
  HapticStrength strength;
  std::int64_t frame;
  double time;      // scaled game seconds
  double realTime;  // unscaled seconds
};

class RecordingHaptics final : public Haptics {
 public:
  using Listener = std::function<void(const HapticPulse&)>;

  // `clock` stamps each pulse; it must outlive every Impact call (the world's clock does).
  explicit RecordingHaptics(const Clock& clock) : clock_(clock) {}

  void Impact(HapticStrength strength) override;

  const std::vector<HapticPulse>& pulses() const { return pulses_; }
  int Count() const { return static_cast<int>(pulses_.size()); }
  int Count(HapticStrength strength) const;
  void Clear() { pulses_.clear(); }
  // Called after each pulse is recorded.
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  const Clock& clock_;
  std::vector<HapticPulse> pulses_;
  Listener listener_;
};

}  // namespace engine
