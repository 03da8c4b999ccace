#include "scene/QuorCameraController.h"

namespace game {

// Defined here so that the interface's virtual table has one home.
QuorCameraController::~QuorCameraController() = default;

}  // namespace game
