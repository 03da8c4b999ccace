#pragma once
#include <string>

#include "engine/content/Field.h"
#include "engine/render/RenderData.h"
#include "level/enums/FlavorType.h"

namespace game {

// One flavour (ingredient).
class FlavorBottleSo : public engine::Record {
 public:
  game::FlavorType FlavorType = game::FlavorType::Cactus;
  std::string Name;
  engine::Shared<engine::Sprite> Icon;
  engine::Shared<engine::Material> Label;
  engine::Color Color = engine::Color::White();
  bool IsAllergic = false;
  void VisitFields(engine::FieldVisitor& v) override {
    v("FlavorType", FlavorType);
    v("Name", Name);
    v("Icon", Icon);
    v("Label", Label);
    v("Color", Color);
    v("IsAllergic", IsAllergic);
  }
};

class FlavorBottleListSo : public engine::Record {
 public:
  engine::List<engine::Shared<FlavorBottleSo>> FlavorBottleSos;
  // The first record of that flavour; empty when none.
  engine::Shared<FlavorBottleSo> GetFlavorSo(game::FlavorType flavorType) const;
  // Fresh lists, in list order, that the caller may change.
  engine::List<engine::Shared<FlavorBottleSo>> GetNormalFlavorBottleSos() const;
  engine::List<engine::Shared<FlavorBottleSo>> GetAllergicFlavorBottleSos() const;
  void VisitFields(engine::FieldVisitor& v) override { v("FlavorBottleSos", FlavorBottleSos); }
  // The flavour pick draws four different flavours, one of them allergic.
  void CheckContent(engine::FieldContext& ctx) const override;
};

}  // namespace game
