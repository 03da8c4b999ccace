/*
 * Binds each haptic behaviour to a literal name, independent of the C++ class name.
 */
#include "haptics/HapticTypes.h"

#include "haptics/HapticUtility.h"
#include "haptics/TestTapticQuor.h"

namespace game {

void RegisterHapticTypes(engine::TypeRegistry& r) {
  r.RegisterComponent<HapticUtility>("HapticUtility");
  r.RegisterComponent<TestTapticQuor>("TestTapticQuor");
}

}  // namespace game
