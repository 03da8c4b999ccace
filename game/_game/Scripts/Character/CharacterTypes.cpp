/*
 * Adds the engine's animation types, then the face animation records and the character components,
 * to the registry that RegisterGameTypes passes in. Nothing is created here: the registry only
 * learns which class stands behind each name.
 */
#include "_game/Scripts/Character/CharacterTypes.h"

#include "_game/SOs/FaceAnimations/FaceAnimationState.h"
#include "_game/SOs/FaceAnimations/FaceAnimationStateContainer.h"
#include "_game/Scripts/Character/CharacterAnimationController.h"
#include "_game/Scripts/Character/FaceAnimationController.h"
#include "_game/Scripts/Character/ManAnimationController.h"
#include "_game/Scripts/Character/RingAnimationController.h"
#include "_game/Scripts/Character/WomanAnimationController.h"
#include "engine/animation/AnimationTypes.h"

namespace game {

void RegisterCharacterTypes(engine::TypeRegistry& r) {
  engine::RegisterAnimationTypes(r);
  // The string is the name content uses, so it must stay the same even if the class is renamed.
  r.RegisterRecord<FaceAnimationState>("FaceAnimationState");
  r.RegisterRecord<FaceAnimationStateContainer>("FaceAnimationStateContainer");
  r.RegisterComponent<FaceAnimationController>("FaceAnimationController");
  r.RegisterComponent<WomanAnimationController>("WomanAnimationController");
  r.RegisterComponent<ManAnimationController>("ManAnimationController");
  r.RegisterComponent<RingAnimationController>("RingAnimationController");
  r.RegisterComponent<CharacterAnimationController>("CharacterAnimationController");
}

}  // namespace game
