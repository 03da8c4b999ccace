#pragma once
// Marks the bottle or label button whose choice stands now: shows `Mark` (an outline and a
// tick) and grows the button to `PickedScale`. It only reads the pickers' state.

#include "engine/content/Field.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class PickedMark : public engine::Behaviour {
 public:
  engine::Ref<engine::Transform> Mark;
  float PickedScale = 1.12f;

  // Whether the button on this object (a bottle or a label button) stands for the choice made.
  bool IsPicked() const;

  void VisitFields(engine::FieldVisitor& v) override {
    v("Mark", Mark);
    v("PickedScale", PickedScale);
  }

 protected:
  void Update() override;
};

}  // namespace game
