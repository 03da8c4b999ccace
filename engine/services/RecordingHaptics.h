#pragma once
// Haptics that keep the pulses with the frame and the times they came in: for tests (every pulse),
// and for the running game (the last few, which the renderer's glow cue reads; the trace writes a
// `haptic` line per pulse through the listener), so that a long run does not keep them all.

#include <cstddef>
#include <cstdint>
#include <limits>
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

  static constexpr std::size_t kKeepAll = std::numeric_limits<std::size_t>::max();
  // What a running game keeps: the renderer reads only the latest pulse.
  static constexpr std::size_t kKeepForGame = 8;

  // `clock` stamps each pulse; it must outlive every Impact call (the world's clock does). At most
  // `keep` pulses are kept, the latest ones.
  explicit RecordingHaptics(const Clock& clock, std::size_t keep = kKeepAll)
      : clock_(clock), keep_(keep == 0 ? 1 : keep) {}

  void Impact(HapticStrength strength) override;

  // The kept pulses, oldest first.
  const std::vector<HapticPulse>& pulses() const { return pulses_; }
  int Count() const { return static_cast<int>(pulses_.size()); }
  int Count(HapticStrength strength) const;
  // Every pulse since the start or the last Clear, kept or not.
  std::int64_t total() const { return total_; }
  void Clear() {
    pulses_.clear();
    total_ = 0;
  }
  // Called after each pulse is recorded.
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  const Clock& clock_;
  std::size_t keep_;
  std::int64_t total_ = 0;
  std::vector<HapticPulse> pulses_;
  Listener listener_;
};

}  // namespace engine
