/*
 * Animates a camera's fieldOfView as a single float, through a setter and getter that the current
 * world's tween system calls.
 */
#include "engine/scene/CameraTweens.h"

#include "engine/core/World.h"

namespace engine {

namespace {
// The casts rely on FieldOfView passing a Camera as the object.
const TweenProperty kFieldOfView{[](void* c, const float* v) { static_cast<Camera*>(c)->fieldOfView = v[0]; },
                                 [](void* c, float* v) { v[0] = static_cast<Camera*>(c)->fieldOfView; }, 1,
                                 false};
}  // namespace

Tween CameraTweens::FieldOfView(Camera& camera, float to, float duration) {
  return World::Current().tweens().Create(kFieldOfView, &camera, &camera, &to, duration);
}

}  // namespace engine
