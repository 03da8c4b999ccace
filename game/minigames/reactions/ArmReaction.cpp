/*
 * Supplies the arm's pose and blush to the shared spray reaction, which calls PlayBlush when the
 * perfume failed.
 */
#include "minigames/reactions/ArmReaction.h"

#include "characters/CharacterAnimationController.h"
#include "engine/tween/TweenSystem.h"

namespace game {

namespace {
// Both patches finish together, 0.5 + 2.0 and 1.5 + 1.0 each giving 2.5 s, within the 3 s fail
// effect.
constexpr float OutsideBlushDelay = 0.5f;
constexpr float OutsideBlushTime = 2.0f;
constexpr float InsideBlushDelay = 1.5f;
constexpr float InsideBlushTime = 1.0f;
}  // namespace

void ArmReaction::PlaySprayPose() { CharacterAnimationController::Instance->GirlArmAnimation(); }

void ArmReaction::PlayBlush() {
  if (BlushOutsideImage)
    engine::Tweens::Scale(*BlushOutsideImage, 1.0f, OutsideBlushTime).SetDelay(OutsideBlushDelay);
  if (BlushInsideImage)
    engine::Tweens::Scale(*BlushInsideImage, 1.0f, InsideBlushTime).SetDelay(InsideBlushDelay);
}

}  // namespace game
