/*
 * Starts a delayed call that shows the box and a lid tween with the same delay, whose completion
 * runs the callback.
 */
#include "characters/RingAnimationController.h"

#include "engine/core/GameObject.h"
#include "engine/services/Audio.h"
#include "engine/tween/TweenSystem.h"

namespace game {

void RingAnimationController::Awake() {
  if (RingBoxCap) _closedRotation = RingBoxCap->localRotation();
  gameObject().SetActive(false);
}

void RingAnimationController::PlayAnimation(Action action) {
  gameObject().SetActive(false);
  if (RingBoxCap) RingBoxCap->SetLocalRotation(_closedRotation);
  // The delayed call holds a Ref rather than a bare pointer, so it can test whether the box still
  // exists when the delay is over.
  engine::Ref<RingAnimationController> self(this);
  engine::Tweens::DelayedCall(DelayTime, [self] {
    if (!self) return;
    self->gameObject().SetActive(true);
    // The box shows as its cap starts to open.
    engine::PlaySound(engine::Sound::RingBox);
  });
  engine::Tweens::LocalRotate(*RingBoxCap, TargetRotation, AnimationTime)
      .SetDelay(DelayTime)
      .OnComplete([action = std::move(action)] {
        if (action) action();
      });
}

}  // namespace game
