#pragma once
#include "engine/core/List.h"
#include "level/MiniGameType.h"
#include "level/records/BottleWaypointAndTimeTuple.h"

namespace game {

// The poses a perfume bottle takes, in order, during one mini-game.
struct MiniGameAndBottleWaypoints {
  game::MiniGameType MiniGameType = game::MiniGameType::None;
  engine::List<BottleWaypointAndTimeTuple> BottleWaypointSos;
  void VisitFields(engine::FieldVisitor& v) {
    v("MiniGameType", MiniGameType);
    v("BottleWaypointSos", BottleWaypointSos);
  }
};

}  // namespace game
