#include "engine/services/RecordingHaptics.h"

#include <algorithm>

namespace engine {

void RecordingHaptics::Impact(HapticStrength strength) {
  // Drops the oldest in place: a short vector, shifted without allocating.
  if (pulses_.size() >= keep_) pulses_.erase(pulses_.begin());
  pulses_.push_back(HapticPulse{strength, clock_.frame(), clock_.time(), clock_.realTime()});
  ++total_;
  if (listener_) listener_(pulses_.back());
}

int RecordingHaptics::Count(HapticStrength strength) const {
  return static_cast<int>(std::count_if(pulses_.begin(), pulses_.end(),
                                        [&](const HapticPulse& p) { return p.strength == strength; }));
}

}  // namespace engine
