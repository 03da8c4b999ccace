#pragma once
// One flavour icon of the customer's request: the flavour's picture in a green border for a
// flavour she wants or a red one for a flavour she is allergic to, and a tick once it is poured.

#include "engine/content/Field.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Shared.h"
#include "engine/core/Transform.h"
#include "engine/ui/Ui.h"
#include "level/records/FlavorBottleSo.h"

namespace game {

class FlavorUIElement : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> FlavorSprite;
  engine::Ref<engine::Image> Border;
  engine::Ref<engine::Transform> Tick;
  // The flavour shown; set by Show.
  engine::Shared<game::FlavorBottleSo> FlavorBottleSo;

  // Shows the record's icon, hides the tick and colours the border by kind.
  void Show(engine::Shared<game::FlavorBottleSo> flavorBottleSo, bool isAllergic);
  // Shows the tick.
  void SetFinished();

  bool isAllergic() const { return _isAllergic; }
  engine::Color allergicBorderColor() const { return _allergicBorderColor; }
  engine::Color normalBorderColor() const { return _normalBorderColor; }

  void VisitFields(engine::FieldVisitor& v) override {
    v("FlavorSprite", FlavorSprite);
    v("Border", Border);
    v("Tick", Tick);
    v("FlavorBottleSo", FlavorBottleSo);
  }

 private:
  void SetType();

  const engine::Color _allergicBorderColor{1, 0, 0, 1};
  const engine::Color _normalBorderColor{0, 1, 0, 1};
  bool _isAllergic = false;
};

}  // namespace game
