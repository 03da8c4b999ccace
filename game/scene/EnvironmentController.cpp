#include "scene/EnvironmentController.h"

namespace game {

void EnvironmentController::Awake() {
  if (RegisterSceneSingleton(Instance, this, SingletonVariant::Warning)) return;
}

}  // namespace game
