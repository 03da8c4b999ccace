#include "minigames/reactions/SprayReaction.h"

#include "characters/CharacterAnimationController.h"
#include "engine/content/Enum.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "level/DataStore.h"
#include "level/GameStatesManager.h"
#include "level/LevelManager.h"
#include "minigames/flavour_pick/FlavorBottleManager.h"
#include "minigames/reactions/ReactionParticlesController.h"
#include "minigames/spraying/Perfume.h"
#include "scene/BottleWaypointManager.h"
#include "scene/CameraManager.h"
#include "scene/EnvironmentController.h"
#include "scene/FogController.h"

namespace game {

void SprayReaction::Start() {
  _womanAnimationController = CharacterAnimationController::Instance->WomanAnimationController;
}

void SprayReaction::Play(Action /*finishAction*/) {
  FogController::Instance->SetAlpha(FogValue);
  EnvironmentController::Instance->Table->SetActive(false);
  PlaySprayPose();
  _perfume = DataStore::Instance->PerfumeData.Perfume;

  const MiniGameType type = SprayType();
  auto poses = _perfume->PerfumeBottleSo->GetBottleWaypointsOfMiniGame(type);
  if (poses && !poses->Empty()) {
    BottleWaypointManager::Instance->MoveWithTween(engine::Ref<engine::Transform>(_perfume->transform()),
                                                   (*poses)[0].BottleWaypoint, BottleMoveTime);
  } else {
    // The bottle stays where it is; it is still armed, so the level can end.
    engine::Log::Warning(DisplayText() + ": the bottle record has no pose for mini-game " +
                         engine::EnumName(type));
  }
  CameraManager::Instance->GoToWaypoint(BaseCamera);

  const bool isFail = DataStore::Instance->PerfumeData.IsFail;
  engine::Ref<SprayReaction> self(this);
  Action action;
  if (isFail)
    action = [self] {
      if (self) self->Fail();
    };
  else
    action = [self] {
      if (self) self->Success();
    };
  _perfume->EnableSpray(type, std::move(action), isFail);
}

void SprayReaction::Fail() {
  // The face and the blush are looks only; a fault in them must not keep the level from ending.
  engine::World& w = world();
  w.Guard(this, "Fail face", [] { CharacterAnimationController::Instance->GirlSadFace(); });
  w.Guard(this, "Fail blush", [this] { PlayBlush(); });
  engine::Ref<SprayReaction> self(this);
  EffectEnd(true).OnComplete([self] {
    if (self) self->FailReactionFinished();
  });
}

void SprayReaction::Success() {
  engine::Ref<SprayReaction> self(this);
  EffectEnd(false).OnComplete([self] {
    if (self) self->SuccessReactionFinished();
  });
}

engine::Tween SprayReaction::EffectEnd(bool isFail) {
  using Effects = game::ReactionParticlesController;
  if (ReactionParticlesController)
    return isFail ? ReactionParticlesController->PlayFail() : ReactionParticlesController->PlaySuccess();
  // Without effects the reaction still lasts as long as they would have.
  engine::Log::Warning(DisplayText() + ": ReactionParticlesController is not set; no effects play");
  return engine::Tweens::DelayedCall(isFail ? Effects::FailDuration : Effects::SuccessDuration, [] {});
}

void SprayReaction::FailReactionFinished() {
  RemoveSetup(true);
  LevelManager::Instance->LevelCompleted(false);
}

void SprayReaction::SuccessReactionFinished() {
  RemoveSetup(false);
  LevelManager::Instance->LevelCompleted(true);
}

void SprayReaction::RemoveSetup(bool isFail) {
  // Each step that fails is reported and passed over: the outcome must still reach the level
  // manager, or the level would never end.
  engine::World& w = world();
  w.Guard(this, "RemoveSetup camera",
          [&] { CameraManager::Instance->GoToWaypoint(isFail ? FailEndCamera : SuccessEndCamera); });

  // A level without a flavour pick has nothing to hide here.
  if (auto manager = LevelManager::Instance->GetGamesStatesManager()) {
    if (auto flavorPick = manager->FlavorBottleManager) flavorPick->gameObject().SetActive(false);
  }

  if (_perfume) _perfume->gameObject().SetActive(false);

  // The woman taken before the first frame, or the facade's current one if there was none then.
  auto woman = _womanAnimationController;
  if (!woman && CharacterAnimationController::Instance)
    woman = CharacterAnimationController::Instance->WomanAnimationController;
  if (woman)
    woman->SetAnimatorEnable(true);
  else
    engine::Log::Warning(DisplayText() + ": there is no woman to hand the ending to");
}

}  // namespace game
