#pragma once
// One button of the bottle-pick panel: shows a bottle record's picture and reports the record's
// bottle kind when pressed.

#include <functional>

#include "engine/content/Field.h"
#include "engine/ui/Ui.h"
#include "level/enums/BottleType.h"
#include "level/records/PerfumeBottleSo.h"

namespace game {

class PerfumeBottleUIItem : public engine::Behaviour {
 public:
  using PickAction = std::function<void(game::BottleType)>;

  // The record this button stands for; set by the picker right after the button is created.
  engine::Shared<game::PerfumeBottleSo> PerfumeBottleSo;

  // Sets the record's picture and makes `action` (called with the record's kind) the button's
  // only run-time press handler. A button without an image is left as it is: no picture, no
  // handler.
  void Initialize(PickAction action);

  void VisitFields(engine::FieldVisitor& v) override { v("PerfumeBottleSo", PerfumeBottleSo); }

 protected:
  void Awake() override { CollectComponents(); }

 private:
  void CollectComponents();
  void TriggerBottlePicker(const PickAction& action);

  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Button> _button;
};

}  // namespace game
