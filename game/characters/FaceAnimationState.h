#pragma once
// A named facial expression: the blend-shape targets it sets, applied in list order.

#include <string>

#include "characters/MimicState.h"
#include "engine/content/Field.h"
#include "engine/content/Record.h"
#include "engine/core/List.h"

namespace game {

class FaceAnimationState : public engine::Record {
 public:
  std::string StateName;
  engine::List<MimicState> MimicStates;

  void VisitFields(engine::FieldVisitor& v) override {
    v("StateName", StateName);
    v("MimicStates", MimicStates);
  }

  // The first target whose MimicName is exactly `mimicName` (case-sensitive), or nullptr.
  const MimicState* GetMimicState(const std::string& mimicName) const;
  // The first target of blend shape `index`, or nullptr.
  const MimicState* GetMimicState(int index) const;
};

}  // namespace game
