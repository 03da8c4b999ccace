/*
 * Drives one man's body, face and ring box. Awake records his place and collects the components
 * the other methods use, so it has to run before them. BoyComeAnimation puts him back at that
 * place and starts ComeRoutine, which walks him, makes him kneel and hands the callback on to the
 * ring box. The callback is therefore run by the lid's tween, not by the routine.
 */
#include "characters/ManAnimationController.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {

using ManAnimKey = ManAnimationController::ManAnimKey;

const char* ManAnimationController::ExpressionOf(ManAnimKey animKey) {
  switch (animKey) {
    case ManAnimKey::kiss:
      return "Kiss";
    case ManAnimKey::kneel:
    case ManAnimKey::kneel_and_give:
    case ManAnimKey::kneel_and_give_2:
      return "Amazed";
    case ManAnimKey::pray:
      return "Smile";
    // idle, run and walk end here, so with them Play keeps whatever expression he had.
    default:
      return nullptr;
  }
}

void ManAnimationController::Awake() {
  _startPosition = transform().position();
  _startRotation = transform().rotation();
  _animator = GetComponent<engine::Animator>();
  _faceAnimationController = GetComponentInChildren<FaceAnimationController>(true);
  _ringAnimationController = GetComponentInChildren<RingAnimationController>(true);
  // What the come-and-kneel needs, named now rather than when it stops short at the kneel.
  std::string who = "ManAnimationController on '" + name() + "'";
  if (!HeartParticleSystem) engine::Log::Error(who + ": field 'HeartParticleSystem' is not set");
  if (!_ringAnimationController)
    engine::Log::Error(who + ": no RingAnimationController on the object or below it");
}

std::string ManAnimationController::GetAnimStateName(ManAnimKey animKey) const {
  return engine::EnumName(animKey);
}

void ManAnimationController::Play(ManAnimKey animKey) {
  _animator->CrossFade(GetAnimStateName(animKey), _transitionTime);
  if (!_faceAnimationController) return;
  auto value = static_cast<int>(animKey);
  // walk = 7 is the highest key, so 7 passes and 8 throws; a key added after it needs this bound
  // moved.
  if (value < 0 || value > static_cast<int>(ManAnimKey::walk))
    throw engine::ArgumentOutOfRangeError("animKey");
  if (const char* expression = ExpressionOf(animKey))
    _faceAnimationController->StartAnimationState(expression, true, 1.0f);
}

void ManAnimationController::PlayEmotion(ManAnimKey animKey, float /*duration*/, bool /*isLoop*/) {
  _animator->CrossFade(GetAnimStateName(animKey), _transitionTime);
}

void ManAnimationController::SetAnimatorEnable(bool isEnable) { _animator->SetEnabled(isEnable); }

void ManAnimationController::ControlRootMotionActivity(bool isApplyRootMotion) {
  _animator->applyRootMotion = isApplyRootMotion;
}

void ManAnimationController::BoyComeAnimation(Action action) {
  // After an earlier success he still kneels where he came to; he comes from his place again.
  transform().SetPosition(_startPosition);
  transform().SetRotation(_startRotation);
  StartRoutine(ComeRoutine(std::move(action)));
}

// With a random wait of 0.5 s he walks at 0.5 s, kneels at 1.5 s and starts the ring box at 2.5 s;
// at the box's default 2 s delay and 1 s opening, the action runs at 5.5 s.
engine::Routine ManAnimationController::ComeRoutine(Action action) {
  // Each man waits his own random time, so several men arrive out of step.
  co_await engine::WaitSeconds{engine::Random::Range(0.0f, 2.0f)};
  // Needed for the walk clip to carry him forward; no later step of this routine switches it off.
  ControlRootMotionActivity(true);
  Play(ManAnimKey::walk);
  co_await engine::WaitSeconds{1.0};
  HeartParticleSystem->Play();
  Play(ManAnimKey::kneel_and_give_2);
  co_await engine::WaitSeconds{1.0};
  _ringAnimationController->PlayAnimation(std::move(action));
}

}  // namespace game
