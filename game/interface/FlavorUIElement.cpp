/*
 * Fills one icon from a flavour record and ticks it on request. Show must store the allergic flag
 * before calling SetType, which picks the border colour from it.
 */
#include "interface/FlavorUIElement.h"

#include "engine/core/GameObject.h"

namespace game {

void FlavorUIElement::Show(engine::Shared<game::FlavorBottleSo> flavorBottleSo, bool isAllergic) {
  FlavorBottleSo = std::move(flavorBottleSo);
  FlavorSprite->sprite = FlavorBottleSo->Icon;
  _isAllergic = isAllergic;
  Tick->gameObject().SetActive(false);
  SetType();
}

void FlavorUIElement::SetFinished() { Tick->gameObject().SetActive(true); }

void FlavorUIElement::SetType() { Border->color = _isAllergic ? _allergicBorderColor : _normalBorderColor; }

}  // namespace game
