/*
 * Pairs each label kind with the sprite and material that depict it, and gathers those records in
 * a list of shared handles. VisitFields passes every field by reference under a string key; a
 * field left out there stays invisible to visitors.
 */
#pragma once
#include <string>

#include "engine/content/Field.h"
#include "engine/render/RenderData.h"
#include "level/enums/LabelType.h"

namespace game {

class LabelSo : public engine::Record {
 public:
  std::string Name;
  game::LabelType LabelType = game::LabelType::Perfume35;
  engine::Shared<engine::Sprite> LabelSprite;
  engine::Shared<engine::Material> LabelMaterial;
  void VisitFields(engine::FieldVisitor& v) override {
    v("Name", Name);
    v("LabelType", LabelType);
    v("LabelSprite", LabelSprite);
    v("LabelMaterial", LabelMaterial);
  }
};

// The labels in the order the label pick shows them.
class LabelListSo : public engine::Record {
 public:
  engine::List<engine::Shared<LabelSo>> LabelSos;
  void VisitFields(engine::FieldVisitor& v) override { v("LabelSos", LabelSos); }
  void CheckContent(engine::FieldContext& ctx) const override;
};

}  // namespace game
