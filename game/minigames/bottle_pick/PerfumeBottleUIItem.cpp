/*
 * Binds one bottle record to a UI button: Initialize copies the picture and wires the press, which
 * hands the record's BottleType to the picker's callback. PerfumeBottleSo must be set before
 * Initialize reads it.
 */
#include "minigames/bottle_pick/PerfumeBottleUIItem.h"

namespace game {

void PerfumeBottleUIItem::CollectComponents() {
  _image = GetComponent<engine::Image>();
  _button = GetComponent<engine::Button>();
}

void PerfumeBottleUIItem::Initialize(PickAction action) {
  if (!_image) return;
  _image->sprite = PerfumeBottleSo->BottleSprite;
  _button->onClick.RemoveAllListeners();
  engine::Ref<PerfumeBottleUIItem> self(this);
  _button->onClick.AddListener([self, action] {
    if (self) self->TriggerBottlePicker(action);
  });
}

void PerfumeBottleUIItem::TriggerBottlePicker(const PickAction& action) {
  if (action) action(PerfumeBottleSo->BottleType);
}

}  // namespace game
