/*
 * Ties the type names that content uses to the C++ records and components of the characters.
 */
#include "characters/CharacterTypes.h"

#include "characters/CharacterAnimationController.h"
#include "characters/FaceAnimationController.h"
#include "characters/FaceAnimationState.h"
#include "characters/FaceAnimationStateContainer.h"
#include "characters/ManAnimationController.h"
#include "characters/RingAnimationController.h"
#include "characters/WomanAnimationController.h"
#include "engine/animation/AnimationTypes.h"

namespace game {

void RegisterCharacterTypes(engine::TypeRegistry& r) {
  engine::RegisterAnimationTypes(r);
  // MimicState has no entry here: FaceAnimationState holds its targets by value and visits them as
  // one of its own fields.
  r.RegisterRecord<FaceAnimationState>("FaceAnimationState");
  r.RegisterRecord<FaceAnimationStateContainer>("FaceAnimationStateContainer");
  // Components live on scene objects, unlike the two records above, which are plain data, hence
  // the different call.
  r.RegisterComponent<FaceAnimationController>("FaceAnimationController");
  r.RegisterComponent<WomanAnimationController>("WomanAnimationController");
  r.RegisterComponent<ManAnimationController>("ManAnimationController");
  r.RegisterComponent<RingAnimationController>("RingAnimationController");
  r.RegisterComponent<CharacterAnimationController>("CharacterAnimationController");
}

}  // namespace game
