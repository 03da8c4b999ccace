#pragma once
// The camera views the camera manager searches, by record name.

#include "engine/content/Field.h"
#include "scene/WaypointSO.h"

namespace game {

class WaypointContainerSO : public engine::Record {
 public:
  engine::List<engine::Shared<WaypointSO>> WaypointList;
  void VisitFields(engine::FieldVisitor& v) override;
};

}  // namespace game
