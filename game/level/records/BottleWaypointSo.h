#pragma once
#include "engine/content/Field.h"

namespace game {

// One bottle pose; its record name is its key (a BottleWaypoint enumerator name).
class BottleWaypointSo : public engine::Record {
 public:
  // When true, Position is a displacement rather than a place.
  bool IsVector = false;
  engine::Vec3 Position{};
  engine::Quat Rotation{};
  engine::Vec3 Scale = engine::Vec3::One();
  void VisitFields(engine::FieldVisitor& v) override {
    v("IsVector", IsVector);
    v("Position", Position);
    v("Rotation", Rotation);
    v("Scale", Scale);
  }
};

class BottleWaypointContainer : public engine::Record {
 public:
  engine::List<engine::Shared<BottleWaypointSo>> BottleWaypointSos;
  void VisitFields(engine::FieldVisitor& v) override { v("BottleWaypointSos", BottleWaypointSos); }
};

}  // namespace game
