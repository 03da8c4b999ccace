#pragma once
// The label-pick panel: a fading panel whose complete button stays transparent and ignores
// presses until the first label is chosen.

#include "engine/content/Field.h"
#include "interface/CanvasController.h"

namespace game {

class LabelPickCanvasController : public CanvasController {
 public:
  // The complete button; a canvas group sits on its object.
  engine::Ref<engine::Button> Button;

  // Fades the complete button in over FadeAnimationDuration, enables it and adds a press
  // handler that calls `action` (when set). Earlier handlers stay.
  void InitializeButton(Action action);

  engine::Ref<engine::CanvasGroup> buttonCanvasGroup() const { return _buttonCanvasGroup; }

  void VisitFields(engine::FieldVisitor& v) override { v("Button", Button); }

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::CanvasGroup> _buttonCanvasGroup;
};

}  // namespace game
