/*
 * Ties the haptic component classes to the names content uses for them, on behalf of
 * RegisterGameTypes.
 */
#include "TapticsQuor/Runtime/HapticTypes.h"

#include "TapticsQuor/Runtime/TestTapticQuor.h"
#include "_game/Scripts/Utility/HapticUtility.h"

namespace game {

void RegisterHapticTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<HapticUtility>("HapticUtility");
  r.RegisterComponent<TestTapticQuor>("TestTapticQuor");
}

}  // namespace game
