#pragma once
// Marks the bottle or label button whose choice stands now: shows `Mark` (an outline and a
// tick) and grows the button to `PickedScale`. It only reads the pickers' state.

#include "engine/content/Field.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <cstdint>

namespace game {

class PerfumeBottleUIItem;
class PerfumeBottleUIPicker;
class LabelElement;
class LabelPickManager;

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

 private:
  // The button this mark looks at and the picker that tells which choice stands, found again
  // only when the scene has changed.
  void FindButton() const;
  mutable std::uint64_t foundAt_ = ~std::uint64_t{0};
  mutable engine::Ref<PerfumeBottleUIItem> item_;
  mutable engine::Ref<LabelElement> element_;
  mutable engine::Ref<PerfumeBottleUIPicker> picker_;
  mutable engine::Ref<LabelPickManager> manager_;
};

}  // namespace game
