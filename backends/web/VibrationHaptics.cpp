#include "web/VibrationHaptics.h"

#include <emscripten/emscripten.h>

// Feature-checked: no Vibration API, or a call the browser refuses (no user gesture yet, a
// policy), is no pulse.
// clang-format off
EM_JS(void, sillage_vibrate, (int ms), {
  try {
    if (typeof navigator !== "undefined" && typeof navigator.vibrate === "function") navigator.vibrate(ms);
  } catch (e) {
  }
});
// clang-format on

namespace web {

int VibrationHaptics::PulseMilliseconds(engine::HapticStrength strength) {
  switch (strength) {
    case engine::HapticStrength::Light:
      return 10;
    case engine::HapticStrength::Medium:
      return 25;
    case engine::HapticStrength::Heavy:
      return 50;
  }
  return 0;
}

void VibrationHaptics::Vibrate(int ms) { sillage_vibrate(ms < 0 ? 0 : ms); }

void VibrationHaptics::Impact(engine::HapticStrength strength) {
  if (const int ms = PulseMilliseconds(strength); ms > 0) sillage_vibrate(ms);
}

}  // namespace web
