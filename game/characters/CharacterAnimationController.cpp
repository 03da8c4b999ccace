/*
 * Turns each request into calls on the current woman or on the men. Requests for her go through
 * Woman(), which throws on an empty reference, so a woman must be set before they are made. The
 * idle, arm, success, chest and cry requests switch root motion off before playing, the walk-in
 * switches it on, and the injured ones leave it as it stands. The men are hidden in Awake and
 * before each walk-in, and shown again by ManComeAndKneeAnimation.
 */
#include "characters/CharacterAnimationController.h"

#include "core/ListUtility.h"
#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

using WomanAnimKey = WomanAnimationController::WomanAnimKey;

void CharacterAnimationController::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::Error);
  // Duplicate or not, the men stay hidden until a success.
  for (int i = 0; i < ManAnimationControllers.Count(); ++i) {
    auto& man = ManAnimationControllers[i];
    if (!man) {
      engine::Log::Warning(DisplayText() + ": field 'ManAnimationControllers' entry " + std::to_string(i) +
                           " is empty; skipped");
      continue;
    }
    man->gameObject().SetActive(false);
  }
}

game::WomanAnimationController& CharacterAnimationController::Woman() const {
  if (!WomanAnimationController)
    throw engine::NullReferenceError(DisplayText() +
                                     " has no WomanAnimationController (no woman has been enabled)");
  return *WomanAnimationController;
}

void CharacterAnimationController::GirlComeAnimation(Action action) {
  // Fetched first, so a missing woman throws before any man has been hidden.
  auto& woman = Woman();
  // The men of an earlier success leave before the next customer walks in.
  for (auto& man : ManAnimationControllers)
    if (man) man->gameObject().SetActive(false);
  // The walk clip moves her only with root motion on, and her walk-in routine does not switch it
  // on itself, only off at the end.
  woman.ControlRootMotionActivity(true);
  woman.GirlComeAnimation(std::move(action));
}

void CharacterAnimationController::GirlIdleAnimation() {
  engine::List<WomanAnimKey> idles{WomanAnimKey::Idle_2, WomanAnimKey::Idle_Bored,
                                   WomanAnimKey::Idle_Sweating};
  auto& woman = Woman();
  woman.ControlRootMotionActivity(false);
  woman.Play(ListUtility::GetRandom(idles, false), 0.25f);
}

void CharacterAnimationController::GirlArmAnimation() {
  auto& woman = Woman();
  woman.ControlRootMotionActivity(false);
  // A fade of 0.01, against 0.25 for the idles, is practically a cut.
  woman.Play(WomanAnimKey::Arm_1, 0.01f);
}

void CharacterAnimationController::GirlSuccessAnimation() {
  engine::List<WomanAnimKey> flirts{WomanAnimKey::Woman_Flirt_2, WomanAnimKey::Woman_Flirt_1};
  auto& woman = Woman();
  woman.ControlRootMotionActivity(false);
  woman.Play(ListUtility::GetRandom(flirts, false), 0.25f);
}

void CharacterAnimationController::ManComeAndKneeAnimation(Action action) {
  for (int i = 0; i < ManAnimationControllers.Count(); ++i) {
    auto& man = ManAnimationControllers[i];
    if (!man) continue;  // reported on creation
    // BoyComeAnimation starts a routine on the man, so his object is made active first.
    man->gameObject().SetActive(true);
    // Passed as a copy, not moved, because the next man in the list needs it too.
    man->BoyComeAnimation(action);
  }
}

void CharacterAnimationController::GirlInjuredAnimation() { Woman().Play(WomanAnimKey::ArmInjured, 0.25f); }

void CharacterAnimationController::GirlInjuredTween() { Woman().Play(WomanAnimKey::ArmInjuredTween, 0.25f); }

void CharacterAnimationController::GirlChestAnimation() {
  auto& woman = Woman();
  woman.ControlRootMotionActivity(false);
  woman.Play(WomanAnimKey::Exited_Clipped, 0.01f);
}

void CharacterAnimationController::GirlCry() {
  auto& woman = Woman();
  woman.ControlRootMotionActivity(false);
  woman.Play(WomanAnimKey::Cry, 0.25f);
}

void CharacterAnimationController::GirlSadFace() { Woman().ControlFaceAnimations("Sad"); }

}  // namespace game
