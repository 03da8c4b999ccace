/*
 * Finds a target by linear scan; the returned pointer aims into MimicStates and holds only while
 * that list is unchanged.
 */
#include "characters/FaceAnimationState.h"

namespace game {

const MimicState* FaceAnimationState::GetMimicState(const std::string& mimicName) const {
  for (const MimicState& m : MimicStates)
    if (m.MimicName == mimicName) return &m;
  return nullptr;
}

const MimicState* FaceAnimationState::GetMimicState(int index) const {
  for (const MimicState& m : MimicStates)
    if (m.Index == index) return &m;
  return nullptr;
}

}  // namespace game
