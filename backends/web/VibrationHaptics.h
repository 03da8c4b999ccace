#pragma once
// Haptics in the browser: each pulse is a navigator.vibrate call, a short, medium or long buzz
// for a light, medium or heavy impact. A browser without the Vibration API (or one that refuses
// the call) simply has no haptics; nothing is reported.

#include "engine/services/Haptics.h"

namespace web {

class VibrationHaptics final : public engine::Haptics {
 public:
  void Impact(engine::HapticStrength strength) override;

  // The buzz of each strength, in milliseconds.
  static int PulseMilliseconds(engine::HapticStrength strength);
  // One navigator.vibrate(ms) call (0 stops a vibration), when the browser has the API.
  static void Vibrate(int ms);
};

}  // namespace web
