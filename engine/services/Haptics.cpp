/*
 * Maps each haptic strength to a fixed string, with a fallback after the switch for other values.
 */
#include "engine/services/Haptics.h"

namespace engine {

const char* HapticStrengthName(HapticStrength strength) {
  switch (strength) {
    case HapticStrength::Light:
      return "light";
    case HapticStrength::Medium:
      return "medium";
    case HapticStrength::Heavy:
      return "heavy";
  }
  return "unknown";
}

}  // namespace engine
