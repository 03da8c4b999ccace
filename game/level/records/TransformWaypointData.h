#pragma once
#include "engine/content/Field.h"

namespace game {

// A position, rotation and time.
struct TransformWaypointData {
  engine::Vec3 Position{};
  engine::Quat Rotation{};
  float Time = 0;
  void VisitFields(engine::FieldVisitor& v) {
    v("Position", Position);
    v("Rotation", Rotation);
    v("Time", Time);
  }
};

}  // namespace game
