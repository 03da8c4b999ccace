#pragma once
// What the arm and the chest reaction share: the last mini-game of a level. It moves the bottle to
// the customer, arms it with the perfume's colour and, after the last spray, plays the fail or
// success effects, clears the set and reports the outcome to the level manager. The sequencer's
// finish callback is never called: the level ends through LevelManager::LevelCompleted instead.
//
// Each reaction says which spray mini-game it is, which pose the woman takes and how her skin
// blushes on a failed perfume.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenSystem.h"
#include "level/MiniGame.h"
#include "level/enums/Waypoint.h"
#include "minigames/reactions/ReactionParticlesController.h"

namespace game {

class Perfume;
class WomanAnimationController;

class SprayReaction : public MiniGame {
 public:
  // Time the bottle takes to reach its first spray pose.
  static constexpr float BottleMoveTime = 4.5f;

  game::Waypoint BaseCamera = game::Waypoint::FlavorPick;
  game::Waypoint FailEndCamera = game::Waypoint::FlavorPick;
  game::Waypoint SuccessEndCamera = game::Waypoint::FlavorPick;
  engine::Ref<game::ReactionParticlesController> ReactionParticlesController;
  // Fog alpha while spraying.
  float FogValue = 0;

  void Play(Action finishAction) override;

  // The bottle in play since the reaction started (empty before).
  engine::Ref<game::Perfume> perfume() const { return _perfume; }

  // Fields in designer order: the cameras, the reaction's blush fields, then the effects and fog.
  void VisitFields(engine::FieldVisitor& v) override {
    MiniGame::VisitFields(v);
    v("BaseCamera", BaseCamera);
    v("FailEndCamera", FailEndCamera);
    v("SuccessEndCamera", SuccessEndCamera);
    VisitBlushFields(v);
    v("ReactionParticlesController", ReactionParticlesController);
    v("FogValue", FogValue);
  }

 protected:
  void Start() override;

  // The spray mini-game this reaction is: its bottle poses and the bottle's arming.
  virtual MiniGameType SprayType() const = 0;
  // Puts the woman in her spraying pose.
  virtual void PlaySprayPose() = 0;
  // Starts the blush of a failed perfume.
  virtual void PlayBlush() = 0;
  virtual void VisitBlushFields(engine::FieldVisitor& v) = 0;

 private:
  // The spray actions handed to the bottle.
  void Fail();
  void Success();
  void FailReactionFinished();
  void SuccessReactionFinished();
  void RemoveSetup(bool isFail);
  // The effects' tween, whose end is the end of the reaction.
  engine::Tween EffectEnd(bool isFail);

  engine::Ref<game::Perfume> _perfume;
  engine::Ref<game::WomanAnimationController> _womanAnimationController;
};

}  // namespace game
