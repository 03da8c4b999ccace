#pragma once
// Holds the perfume being made for the whole run.

#include "Common/Runtime/Scripts/SceneSingleton.h"
#include "_game/Scripts/Serializables/PerfumeData.h"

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
