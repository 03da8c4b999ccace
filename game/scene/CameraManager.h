#pragma once
// Glides the camera between the designer's views (one WaypointSO per Waypoint, found by record
// name) and keeps the camera's fluid renderer informed of the level's fluid particle renderers.
// Lives on the camera's scene object; a scene singleton (warning variant) whose duplicate still
// fetches its fluid renderer.

#include <vector>

#include "core/SceneSingleton.h"
#include "engine/content/Field.h"
#include "engine/fluid/FluidParticleRenderer.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/tween/TweenSystem.h"
#include "level/enums/Waypoint.h"
#include "scene/WaypointContainerSO.h"

namespace game {

class CameraManager : public engine::Behaviour {
 public:
  inline static engine::Ref<CameraManager> Instance;
  static constexpr float AnimationTime = 0.8f;

  engine::Shared<WaypointContainerSO> WaypointContainer;

  // Logs "Moving waypoint: <name>". For the view already requested it returns a zero-length
  // scale-to-1 tween of the camera object and moves nothing; otherwise it tweens the camera
  // object's position and rotation and the main camera's field of view to the view over
  // AnimationTime and returns the field-of-view tween. A view missing from the container is a
  // NullReferenceError, raised after the request was noted.
  engine::Tween GoToWaypoint(Waypoint value);
  // Appends the renderer and hands the fluid renderer a new array of the whole list.
  void SubscribeFluidRenderer(engine::Ref<engine::FluidParticleRenderer> renderer);
  // Empties the list; the fluid renderer keeps its array until the next subscription.
  void ResetRendererList();

  const std::vector<engine::Ref<engine::FluidParticleRenderer>>& renderers() const {
    return _particleRenderers.items();
  }
  // The view last requested (FlavorPick before any request).
  Waypoint lastWaypoint() const { return _currentWaypoint; }

  void VisitFields(engine::FieldVisitor& v) override { v("WaypointContainer", WaypointContainer); }

 protected:
  void Awake() override;

 private:
  engine::Shared<WaypointSO> FindWaypoint(Waypoint value) const;

  engine::Ref<engine::CameraFluidRenderer> _fluidRenderer;
  Waypoint _currentWaypoint = Waypoint::FlavorPick;
  engine::List<engine::Ref<engine::FluidParticleRenderer>> _particleRenderers;
};

}  // namespace game
