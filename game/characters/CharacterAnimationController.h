#pragma once
// The scene-wide facade of the characters' body animation: the rest of the game asks for an
// intent (the girl comes, the girl cries, the men come and kneel) and the facade drives the
// current woman and the men. A scene singleton (error variant). It owns no characters: the
// woman and the men are objects of the scene or of the level, held by reference.

#include "characters/ManAnimationController.h"
#include "characters/WomanAnimationController.h"
#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/core/List.h"

namespace game {

class CharacterAnimationController : public engine::Behaviour {
 public:
  inline static engine::Ref<CharacterAnimationController> Instance;

  // The current woman: set by designers or, later, by every woman when she is enabled.
  engine::Ref<game::WomanAnimationController> WomanAnimationController;
  // The men, in the order they are started.
  engine::List<engine::Ref<game::ManAnimationController>> ManAnimationControllers;

  void VisitFields(engine::FieldVisitor& v) override {
    v("WomanAnimationController", WomanAnimationController);
    v("ManAnimationControllers", ManAnimationControllers);
  }

  // Root motion on, then her walk-in; `action` runs when she has arrived (2.25 s later).
  void GirlComeAnimation(Action action);
  // One of Idle_2, Idle_Bored, Idle_Sweating at random, in place.
  void GirlIdleAnimation();
  void GirlArmAnimation();
  // One of Woman_Flirt_2, Woman_Flirt_1 at random, in place.
  void GirlSuccessAnimation();
  // Each man in list order: his object activated, then his come-and-kneel with `action`, which
  // therefore runs once per man.
  void ManComeAndKneeAnimation(Action action);
  void GirlInjuredAnimation();
  void GirlInjuredTween();
  void GirlChestAnimation();
  void GirlCry();
  // Only her face: "Sad".
  void GirlSadFace();

 protected:
  void Awake() override;

 private:
  // The current woman; a clear NullReferenceError when no woman has been enabled.
  game::WomanAnimationController& Woman() const;
};

}  // namespace game
