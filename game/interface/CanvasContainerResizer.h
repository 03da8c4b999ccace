#pragma once
// An interface container that makes room for the banner: while the banner state is on, its upper
// and lower edges sit OffsetTop and OffsetBottom layout units above their anchors (positive
// moves an edge up); while it is off, both sit on their anchors. The horizontal edges are left
// as they are. Registers with the CanvasContainerResizerManager before its first frame, which
// gives it the current banner state at once, and unregisters when destroyed.

#include "engine/content/Field.h"
#include "engine/core/Ref.h"
#include "engine/ui/Ui.h"

namespace game {

class CanvasContainerResizer : public engine::Behaviour {
 public:
  float OffsetTop = 0;
  float OffsetBottom = 120;

  void UpdateCanvasScale(bool state);

  void VisitFields(engine::FieldVisitor& v) override {
    v("OffsetTop", OffsetTop);
    v("OffsetBottom", OffsetBottom);
  }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<engine::RectTransform> _rect;
};

}  // namespace game
