#pragma once
// For trying the haptics out in a test scene: before its first frame it plays six light pulses,
// 0.3 s apart.

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace game {

class TestTapticQuor : public engine::Behaviour {
 public:
  static constexpr int Pulses = 6;
  static constexpr float Interval = 0.3f;

 protected:
  void Start() override;

 private:
  engine::Routine TestTaptics();
};

}  // namespace game
