/*
 * Supplies the chest's pose and blush to the shared spray reaction; the blush ends at 0.5 + 2.0 =
 * 2.5 s, within the 3 s fail effect.
 */
#include "minigames/reactions/ChestReaction.h"

#include "characters/CharacterAnimationController.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"

namespace game {

namespace {
constexpr float BlushDelay = 0.5f;
constexpr float BlushTime = 2.0f;
}  // namespace

void ChestReaction::PlaySprayPose() { CharacterAnimationController::Instance->GirlChestAnimation(); }

void ChestReaction::PlayBlush() {
  // Without an image the blush is skipped, and the fail effects still follow.
  if (!BlushImage) return;
  engine::Tweens::Scale(BlushImage->transform(), 1.0f, BlushTime).SetDelay(BlushDelay);
  engine::UiTweens::Fade(*BlushImage, 1.0f, BlushTime).SetDelay(BlushDelay);
}

}  // namespace game
