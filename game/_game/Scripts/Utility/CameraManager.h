#pragma once
// Moves the main camera between named views and holds the fluid renderers it draws.
// STAND-IN: the view records and the glide come with the scene services; GoToWaypoint records
// the view asked for and returns no tween.

#include <vector>

#include "Common/Runtime/Scripts/SceneSingleton.h"
#include "_game/Scripts/Enums/Waypoint.h"
#include "engine/fluid/FluidParticleRenderer.h"
#include "engine/tween/TweenSystem.h"

namespace game {

class CameraManager : public engine::Behaviour {
 public:
  inline static engine::Ref<CameraManager> Instance;

  engine::Tween GoToWaypoint(Waypoint waypoint) {
    _lastWaypoint = waypoint;
    return {};
  }
  void SubscribeFluidRenderer(engine::Ref<engine::FluidParticleRenderer> renderer) { _renderers.push_back(renderer); }
  void ResetRendererList() { _renderers.clear(); }
  const std::vector<engine::Ref<engine::FluidParticleRenderer>>& renderers() const { return _renderers; }
  Waypoint lastWaypoint() const { return _lastWaypoint; }

 protected:
  void Awake() override { RegisterSceneSingleton(Instance, this, SingletonVariant::Warning); }

 private:
  std::vector<engine::Ref<engine::FluidParticleRenderer>> _renderers;
  Waypoint _lastWaypoint = Waypoint::FlavorPick;
};

}  // namespace game
