#pragma once
// Tweens of a camera, against the current world. The target identity (for Tweens::Kill and
// Tweens::Complete) is the camera component; a tween of a destroyed camera ends silently.

#include "engine/scene/Camera.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

struct CameraTweens {
  static Tween FieldOfView(Camera& camera, float to, float duration);
};

}  // namespace engine
