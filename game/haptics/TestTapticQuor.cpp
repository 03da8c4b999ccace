/*
 * Fires one light haptic pulse at once, then the others from a routine that waits before each.
 */
#include "haptics/TestTapticQuor.h"

#include "haptics/TapticQuor.h"

namespace game {

void TestTapticQuor::Start() { StartRoutine(TestTaptics()); }

engine::Routine TestTapticQuor::TestTaptics() {
  TapticQuor::Light();
  for (int i = 1; i < Pulses; ++i) {
    co_await engine::WaitSeconds{Interval};
    TapticQuor::Light();
  }
}

}  // namespace game
