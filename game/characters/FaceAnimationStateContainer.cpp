/*
 * Scans the library from the front, so of two expressions sharing a name the later is never
 * returned.
 */
#include "characters/FaceAnimationStateContainer.h"

namespace game {

engine::Shared<FaceAnimationState> FaceAnimationStateContainer::GetFaceAnimationState(
    const std::string& stateName) const {
  for (const auto& state : FaceAnimationStateList)
    if (state && state->StateName == stateName) return state;
  return {};
}

}  // namespace game
