#include "scene/SceneServiceTypes.h"

#include "engine/fluid/FluidRenderers.h"
#include "engine/scene/SceneTypes.h"
#include "scene/BottleWaypointManager.h"
#include "scene/CameraManager.h"
#include "scene/EmitterController.h"
#include "scene/EnvironmentController.h"
#include "scene/FogController.h"
#include "scene/LightController.h"
#include "scene/WaypointContainerSO.h"
#include "scene/WaypointSO.h"

namespace game {

void RegisterSceneServiceTypes(engine::TypeRegistry& r) {
  engine::RegisterSceneTypes(r);
  // The fluid components the camera manager and the light controller fetch; left as they are
  // when the fluid registers them itself.
  if (!r.FindComponent("CameraFluidRenderer"))
    r.RegisterComponent<engine::CameraFluidRenderer>("CameraFluidRenderer");
  if (!r.FindComponent("FluidShadowMap")) r.RegisterComponent<engine::FluidShadowMap>("FluidShadowMap");

  r.RegisterRecord<WaypointSO>("WaypointSO");
  r.RegisterRecord<WaypointContainerSO>("WaypointContainerSO");

  r.RegisterComponent<CameraManager>("CameraManager");
  r.RegisterComponent<BottleWaypointManager>("BottleWaypointManager");
  r.RegisterComponent<LightController>("LightController");
  r.RegisterComponent<FogController>("FogController");
  r.RegisterComponent<EmitterController>("EmitterController");
  r.RegisterComponent<EnvironmentController>("EnvironmentController");
}

}  // namespace game
