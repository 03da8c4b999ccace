#pragma once
// The customer's request panel.
// STAND-IN: the icons and ticks come with the flavour pick; until then ResetUI counts resets.

#include "Common/Runtime/Scripts/SceneSingleton.h"

namespace game {

class CustomerUIController : public engine::Behaviour {
 public:
  inline static engine::Ref<CustomerUIController> Instance;

  void ResetUI() { ++_resets; }
  int resets() const { return _resets; }

 protected:
  void Awake() override { RegisterSceneSingleton(Instance, this, SingletonVariant::Error); }

 private:
  int _resets = 0;
};

}  // namespace game
