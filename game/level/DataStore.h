#pragma once
// Holds the perfume being made for the whole run.

#include "core/SceneSingleton.h"
#include "level/records/PerfumeData.h"

namespace game {

class DataStore : public engine::Behaviour {
 public:
  inline static engine::Ref<DataStore> Instance;
  game::PerfumeData PerfumeData;

 protected:
  void Awake() override {
    RegisterSceneSingleton(Instance, this, SingletonVariant::Warning);
    PerfumeData = game::PerfumeData{};
  }
};

}  // namespace game
