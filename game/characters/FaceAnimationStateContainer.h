#pragma once
// The expression library of one face: its named expressions, by path or written inline.

#include <string>

#include "characters/FaceAnimationState.h"
#include "engine/content/Field.h"
#include "engine/content/Record.h"
#include "engine/core/List.h"
#include "engine/core/Shared.h"

namespace game {

class FaceAnimationStateContainer : public engine::Record {
 public:
  engine::List<engine::Shared<FaceAnimationState>> FaceAnimationStateList;

  void VisitFields(engine::FieldVisitor& v) override { v("FaceAnimationStateList", FaceAnimationStateList); }

  // The first expression in list order whose StateName is exactly `stateName`; empty when none
  // (empty entries of the list are passed over).
  engine::Shared<FaceAnimationState> GetFaceAnimationState(const std::string& stateName) const;
};

}  // namespace game
