#pragma once
// The scene-wide facade of the characters' body animation.
// STAND-IN: until the characters are built, the walk-in and the men's arrival complete at
// once and the other animations do nothing.

#include "Common/Runtime/Scripts/SceneSingleton.h"

namespace game {

class CharacterAnimationController : public engine::Behaviour {
 public:
  inline static engine::Ref<CharacterAnimationController> Instance;

  void GirlComeAnimation(Action action) {
    if (action) action();
  }
  void GirlSuccessAnimation() {}
  void ManComeAndKneeAnimation(Action action) {
    if (action) action();
  }
  void GirlCry() {}

 protected:
  void Awake() override { RegisterSceneSingleton(Instance, this, SingletonVariant::Error); }
};

}  // namespace game
