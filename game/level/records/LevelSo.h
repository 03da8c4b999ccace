#pragma once
#include "engine/content/Field.h"
#include "engine/content/Template.h"
#include "level/MiniGameType.h"

namespace game {

// One level: its mini-games in play order and its scene template.
class LevelSo : public engine::Record {
 public:
  engine::List<game::MiniGameType> MiniGameTypes;
  engine::Shared<engine::Template> Prefab;
  void VisitFields(engine::FieldVisitor& v) override {
    v("MiniGameTypes", MiniGameTypes);
    v("Prefab", Prefab);
  }
  // A level plays when its template holds a sequencer that finds at least one of its mini-games.
  void CheckContent(engine::FieldContext& ctx) const override;
};

// The levels in play order; play loops over them.
class LevelListSo : public engine::Record {
 public:
  engine::List<engine::Shared<LevelSo>> LevelSos;
  void VisitFields(engine::FieldVisitor& v) override { v("LevelSos", LevelSos); }
  void CheckContent(engine::FieldContext& ctx) const override;
};

}  // namespace game
