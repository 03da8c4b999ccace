#pragma once
#include <string>

#include "engine/content/Field.h"
#include "engine/content/Template.h"
#include "engine/core/Ptr.h"
#include "engine/render/RenderData.h"
#include "level/enums/BottleType.h"
#include "level/records/MiniGameAndBottleWaypoints.h"

namespace game {

// One perfume bottle of the bottle pick.
class PerfumeBottleSo : public engine::Record {
 public:
  std::string Name;
  game::BottleType BottleType = game::BottleType::Aurevo;
  engine::Shared<engine::Sprite> BottleSprite;
  engine::Shared<engine::Template> Bottle;
  engine::List<MiniGameAndBottleWaypoints> MiniGameAndBottleWaypointsList;
  engine::Vec3 Position{};
  engine::Quat Rotation{};
  engine::Vec3 Scale = engine::Vec3::One();

  // The poses of the first entry for `miniGameType` (the record's own list), or null.
  engine::Ptr<const engine::List<BottleWaypointAndTimeTuple>> GetBottleWaypointsOfMiniGame(
      MiniGameType miniGameType) const;

  void VisitFields(engine::FieldVisitor& v) override {
    v("Name", Name);
    v("BottleType", BottleType);
    v("BottleSprite", BottleSprite);
    v("Bottle", Bottle);
    v("MiniGameAndBottleWaypointsList", MiniGameAndBottleWaypointsList);
    v("Position", Position);
    v("Rotation", Rotation);
    v("Scale", Scale);
  }
};

class PerfumeBottleListSo : public engine::Record {
 public:
  engine::List<engine::Shared<PerfumeBottleSo>> PerfumeBottleSos;
  // The first record of that type; empty when none.
  engine::Shared<PerfumeBottleSo> GetPerfumeBottleSo(game::BottleType bottleType) const;
  void VisitFields(engine::FieldVisitor& v) override { v("PerfumeBottleSos", PerfumeBottleSos); }
};

}  // namespace game
