/*
 * Sends the camera to named views and collects fluid renderers for drawing. GoToWaypoint remembers
 * the requested view, looks up its record and starts the tweens. SubscribeFluidRenderer relies on
 * the renderer that Awake fetched, so Awake has to run before it.
 */
#include "scene/CameraManager.h"

#include "engine/content/Enum.h"
#include "engine/core/Log.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraTweens.h"

namespace game {

void CameraManager::Awake() {
  // A duplicate is discarded at the end of the frame but still fetches its renderer.
  RegisterSceneSingleton(Instance, this, SingletonVariant::Warning);
  _fluidRenderer = GetComponent<engine::CameraFluidRenderer>();
}

engine::Shared<WaypointSO> CameraManager::FindWaypoint(Waypoint value) const {
  if (!WaypointContainer) throw engine::NullReferenceError(DisplayText() + " has no WaypointContainer");
  const std::string name = engine::EnumName(value);
  for (const auto& waypoint : WaypointContainer->WaypointList)
    if (waypoint && waypoint->name == name) return waypoint;
  // No match gives an empty result rather than an error; GoToWaypoint turns it into one that names
  // the container.
  return {};
}

engine::Tween CameraManager::GoToWaypoint(Waypoint value) {
  const std::string name = engine::EnumName(value);
  engine::Log::Info("Moving waypoint: " + name);
  // The caller still gets a tween to wait on or chain from, though the camera stays where it is.
  if (value == _currentWaypoint) return engine::Tweens::Scale(transform(), 1.0f, 0.0f);

  _currentWaypoint = value;
  engine::Shared<WaypointSO> waypoint = FindWaypoint(value);
  if (!waypoint)
    throw engine::NullReferenceError(
        "No camera view named " + name + " in " +
        (WaypointContainer->path.empty() ? WaypointContainer->name : WaypointContainer->path));
  engine::Tweens::Move(transform(), waypoint->Position, AnimationTime);
  engine::Tweens::Rotate(transform(), waypoint->Rotation, AnimationTime);
  engine::Ref<engine::Camera> camera = engine::Camera::main();
  // All three tweens last AnimationTime, so the returned one can stand for the whole move.
  return engine::CameraTweens::FieldOfView(*camera, waypoint->FieldOfView, AnimationTime);
}

void CameraManager::SubscribeFluidRenderer(engine::Ref<engine::FluidParticleRenderer> renderer) {
  _particleRenderers.Add(renderer);
  _fluidRenderer->particleRenderers = engine::FluidRendererArray(_particleRenderers.items());
}

void CameraManager::ResetRendererList() { _particleRenderers = {}; }

}  // namespace game
