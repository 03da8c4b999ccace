#pragma once
#include "engine/content/Field.h"
#include "level/enums/BottleWaypoint.h"

namespace game {

// A pose to move a bottle to, and how long the move takes.
struct BottleWaypointAndTimeTuple {
  game::BottleWaypoint BottleWaypoint = game::BottleWaypoint::FlavorBottleUp;
  float AnimationTime = 0;
  void VisitFields(engine::FieldVisitor& v) {
    v("BottleWaypoint", BottleWaypoint);
    v("AnimationTime", AnimationTime);
  }
};

}  // namespace game
