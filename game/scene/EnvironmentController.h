#pragma once
// The shop's fixed set: the table and the funnel into which flavours are poured. A scene
// singleton (warning variant); its creation step is the registration only.

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"

namespace game {

class EnvironmentController : public engine::Behaviour {
 public:
  inline static engine::Ref<EnvironmentController> Instance;
  engine::Ref<engine::GameObject> Table;
  engine::Ref<engine::GameObject> Funnel;

  void VisitFields(engine::FieldVisitor& v) override {
    v("Table", Table);
    v("Funnel", Funnel);
  }

 protected:
  void Awake() override;
};

}  // namespace game
