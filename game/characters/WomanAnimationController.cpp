/*
 * Plays the woman's body clips with their matching expressions and makes her the facade's current
 * woman on enabling. Awake stores her starting place and fetches the animator and face that the
 * other methods use. GirlComeAnimation returns her to that place and starts ComeRoutine, which
 * plays walk, turn and idle in that order and then runs the callback.
 */
#include "characters/WomanAnimationController.h"

#include "characters/CharacterAnimationController.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"

namespace game {

using WomanAnimKey = WomanAnimationController::WomanAnimKey;

const char* WomanAnimationController::ExpressionOf(WomanAnimKey animKey) {
  switch (animKey) {
    case WomanAnimKey::ArmInjured:
    case WomanAnimKey::ArmInjured_Walk:
    case WomanAnimKey::Cry:
    case WomanAnimKey::Sad:
      return "Sad";
    case WomanAnimKey::Bored:
      return "Boring";
    case WomanAnimKey::Exited:
    case WomanAnimKey::Happy_Exited:
      return "Amazed";
    case WomanAnimKey::Woman_Flirt_1:
    case WomanAnimKey::Woman_Flirt_2:
    case WomanAnimKey::Exited_Clipped:
      return "Smile";
    case WomanAnimKey::ArmInjuredTween:
      return "Painful";
    // Keys such as Walk, TurnLeft and Idle_2 end here, so the face keeps what it was showing.
    default:
      return nullptr;
  }
}

void WomanAnimationController::Awake() {
  _startPosition = transform().position();
  _startRotation = transform().rotation();
  _animator = GetComponent<engine::Animator>();
  _faceAnimationController = GetComponentInChildren<FaceAnimationController>(false);
}

// Goes through Instance, which the facade registers in its Awake, so the facade must be awake
// before she is enabled.
void WomanAnimationController::OnEnable() {
  // The facade always drives the woman enabled last.
  CharacterAnimationController::Instance->WomanAnimationController =
      engine::Ref<WomanAnimationController>(this);
}

std::string WomanAnimationController::GetAnimStateName(WomanAnimKey animKey) const {
  return engine::EnumName(animKey);
}

void WomanAnimationController::Play(WomanAnimKey animKey, float transitionTime) {
  auto value = static_cast<int>(animKey);
  // Exited_Clipped = 21 is the highest key: 21 passes, 22 throws.
  if (value < 0 || value > static_cast<int>(WomanAnimKey::Exited_Clipped))
    throw engine::ArgumentOutOfRangeError("animKey");
  // The expression's tweens last 1 s and so outlast the 0.25 s reset that starts just before them.
  if (const char* expression = ExpressionOf(animKey))
    _faceAnimationController->StartAnimationState(expression, true, 1.0f);
  _animator->CrossFade(GetAnimStateName(animKey), transitionTime);
}

void WomanAnimationController::PlayEmotion(WomanAnimKey animKey, float /*duration*/, bool /*isLoop*/) {
  _animator->CrossFade(GetAnimStateName(animKey), TransitionTime);
}

void WomanAnimationController::ControlRootMotionActivity(bool isApplyRootMotion) {
  _animator->applyRootMotion = isApplyRootMotion;
}

void WomanAnimationController::SetAnimatorEnable(bool isEnable) { _animator->SetEnabled(isEnable); }

void WomanAnimationController::ControlFaceAnimations(const std::string& key) {
  _faceAnimationController->StartAnimationState(key, true, 1.0f);
}

void WomanAnimationController::GirlComeAnimation(Action action) {
  // The previous level left her at the counter (or in her ending); she comes in anew.
  transform().SetPosition(_startPosition);
  // The last walk-in ended with a turn to 180 degrees, so restoring the position alone would start
  // her facing the wrong way.
  transform().SetRotation(_startRotation);
  StartRoutine(ComeRoutine(std::move(action)));
}

// The turn starts at 1.25 s and its rotation ends at 1.75 s; the idle and the action follow at
// 1.25 + 1.0 = 2.25 s.
engine::Routine WomanAnimationController::ComeRoutine(Action action) {
  // She walks in on the walk clip's root motion, turns to face the counter, and settles.
  Play(WomanAnimKey::Walk, TransitionTime);
  co_await engine::WaitSeconds{1.25};
  engine::Tweens::Rotate(transform(), engine::Vec3{0, 180, 0}, 0.5f);
  Play(WomanAnimKey::TurnLeft, TransitionTime);
  co_await engine::WaitSeconds{1.0};
  // Switched off before the idle starts, so that clip cannot shift her from where she has arrived.
  ControlRootMotionActivity(false);
  Play(WomanAnimKey::Idle_2, TransitionTime);
  if (action) action();
}

}  // namespace game
