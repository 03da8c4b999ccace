#pragma once
// The haptic plugin behind an interface: light, medium and heavy impacts. A phone build hands
// them to the device, the desktop shows them, tests and the headless runner record them.

namespace engine {

enum class HapticStrength { Light, Medium, Heavy };

// "light", "medium" or "heavy" (the trace's spelling); "unknown" for a value outside the three.
const char* HapticStrengthName(HapticStrength strength);

class Haptics {
 public:
  virtual ~Haptics() = default;
  // One pulse. Returns at once: a pulse never blocks the frame.
  virtual void Impact(HapticStrength strength) = 0;
};

}  // namespace engine
