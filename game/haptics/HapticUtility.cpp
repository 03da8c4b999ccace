#include "haptics/HapticUtility.h"

#include "engine/core/Clock.h"
#include "engine/core/Errors.h"
#include "engine/tween/TweenSystem.h"
#include "haptics/TapticQuor.h"

namespace game {

void HapticUtility::Awake() {
  // A duplicate removes itself here; there is nothing else to set up.
  RegisterSceneSingleton(Instance, this, SingletonVariant::Error);
}

void HapticUtility::ThreeStepHaptic(float time) { StartRoutine(ThreeStepHapticFeedBack(time, time)); }

void HapticUtility::OneStepHaptic(HapticType type, float time, float delay) {
  engine::Ref<HapticUtility> self(this);
  engine::Tweens::DelayedCall(delay, [self, type, time] {
    if (!self) return;  // destroyed meanwhile: the pattern ends with its behaviour
    self->StartRoutine(self->OneStepHapticFeedBack(type, time, time));
  });
}

// Each pass of the loop is one step of the pattern: a pulse, one frame, the frame's time off.
engine::Routine HapticUtility::ThreeStepHapticFeedBack(float maxTime, float remainingTime) {
  while (remainingTime >= 0) {
    if (remainingTime < 0.33f * maxTime) {
      TapticQuor::Light();
    } else if (remainingTime < 0.66f * maxTime) {
      TapticQuor::Medium();
    } else {
      TapticQuor::Heavy();
    }
    co_await engine::NextFrame{};
    remainingTime -= engine::Time::deltaTime();
  }
}

engine::Routine HapticUtility::OneStepHapticFeedBack(HapticType type, float /*maxTime*/,
                                                     float remainingTime) {
  while (remainingTime >= 0) {
    switch (type) {
      case HapticType::Light:
        TapticQuor::Light();
        break;
      case HapticType::Medium:
        TapticQuor::Medium();
        break;
      case HapticType::Heavy:
        TapticQuor::Heavy();
        break;
      default:
        throw engine::ArgumentOutOfRangeError("type");
    }
    co_await engine::NextFrame{};
    remainingTime -= engine::Time::deltaTime();
  }
}

}  // namespace game
