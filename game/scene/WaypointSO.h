#pragma once
// One camera view; its record name is its key (a Waypoint enumerator name).

#include "engine/content/Field.h"

namespace game {

class WaypointSO : public engine::Record {
 public:
  // World position of the camera.
  engine::Vec3 Position{};
  // World rotation as Euler angles in degrees.
  engine::Vec3 Rotation{};
  // Vertical field of view of the main camera, degrees.
  float FieldOfView = 60;
  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
