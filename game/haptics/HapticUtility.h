#pragma once
// Turns one request into a stream of haptic pulses lasting a given time, one pulse per frame,
// through the haptics facade. The three-step pattern weakens from heavy to medium to light as its
// time runs out (every perfume spray); the one-step pattern repeats one strength for its whole
// time after an optional delay (while a flavour bottle pours). Scene singleton (Error variant):
// a second copy logs "This Component was destroyed" and removes itself.
//
// Patterns run as routines on this behaviour, so they end early when its object is deactivated
// or destroyed; several may run at once, each with its own pulse per frame. Time counts down by
// each frame's scaled duration.

#include "core/SceneSingleton.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace game {

class HapticUtility : public engine::Behaviour {
 public:
  enum class HapticType { Light = 0, Medium = 1, Heavy = 2 };

  inline static engine::Ref<HapticUtility> Instance;

  // Starts the three-step pattern at once, `time` seconds long.
  void ThreeStepHaptic(float time);
  // After `delay` seconds (scaled game time) starts the one-step pattern of `type`, `time` seconds
  // long. An undefined `type` raises ArgumentOutOfRangeError("type") then, without a pulse.
  void OneStepHaptic(HapticType type, float time, float delay);

 protected:
  void Awake() override;

 private:
  // Heavy while at least 0.66 of maxTime is left, medium down to 0.33, then light; the
  // boundaries belong to the stronger side. Ends once the time left is below 0.
  engine::Routine ThreeStepHapticFeedBack(float maxTime, float remainingTime);
  // One pulse of `type` per frame until the time left is below 0; maxTime is not used.
  engine::Routine OneStepHapticFeedBack(HapticType type, float maxTime, float remainingTime);
};

}  // namespace game
