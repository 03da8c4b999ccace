#include "scene/WaypointSO.h"

namespace game {

void WaypointSO::VisitFields(engine::FieldVisitor& v) {
  v("Position", Position);
  v("Rotation", Rotation);
  v("FieldOfView", FieldOfView);
}

}  // namespace game
