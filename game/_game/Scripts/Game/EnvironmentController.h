#pragma once
// The shop's fixed set: the table (and, with the flavour pick, the funnel).
// STAND-IN: only the table is known until the scene services are built.

#include "Common/Runtime/Scripts/SceneSingleton.h"
#include "engine/content/Field.h"

namespace game {

class EnvironmentController : public engine::Behaviour {
 public:
  inline static engine::Ref<EnvironmentController> Instance;
  engine::Ref<engine::GameObject> Table;

  void VisitFields(engine::FieldVisitor& v) override { v("Table", Table); }

 protected:
  void Awake() override { RegisterSceneSingleton(Instance, this, SingletonVariant::Warning); }
};

}  // namespace game
