/*
 * Ties one label record to one button; Awake must run before Initialize, which uses the image and
 * button found there.
 */
#include "minigames/label_pick/LabelElement.h"

namespace game {

void LabelElement::Awake() {
  _image = GetComponent<engine::Image>();
  _button = GetComponent<engine::Button>();
  _button->onClick.RemoveAllListeners();
}

void LabelElement::Initialize(engine::Shared<LabelSo> labelSo, SelectAction buttonAction) {
  _labelSo = std::move(labelSo);
  _image->sprite = _labelSo->LabelSprite;
  // The handler checks this reference at press time, so a press does nothing once the element is
  // gone.
  engine::Ref<LabelElement> self(this);
  _button->onClick.AddListener([self, buttonAction] {
    if (self && buttonAction) buttonAction(self->_labelSo);
  });
}

}  // namespace game
