#include "scene/WaypointContainerSO.h"

namespace game {

void WaypointContainerSO::VisitFields(engine::FieldVisitor& v) { v("WaypointList", WaypointList); }

}  // namespace game
