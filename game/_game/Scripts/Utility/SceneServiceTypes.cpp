/*
 * Registers the engine's scene types, two fluid components if still absent, the waypoint records
 * and the components that serve the scene, such as camera, light and fog. The order matters for
 * the fluid components, since their names are looked up before they are registered.
 */
#include "_game/Scripts/Utility/SceneServiceTypes.h"

#include "CameraWaypoint/Runtime/SOs/WaypointContainerSO.h"
#include "CameraWaypoint/Runtime/SOs/WaypointSO.h"
#include "_game/Scripts/Game/EnvironmentController.h"
#include "_game/Scripts/Utility/BottleWaypointManager.h"
#include "_game/Scripts/Utility/CameraManager.h"
#include "_game/Scripts/Utility/EmitterController.h"
#include "_game/Scripts/Utility/FogController.h"
#include "_game/Scripts/Utility/LightController.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/scene/SceneTypes.h"

namespace game {

void RegisterSceneServiceTypes(engine::TypeRegistry& r) {
  engine::RegisterSceneTypes(r);
  // The fluid components the camera manager and the light controller fetch; left as they are
  // when the fluid registers them itself.
  if (!r.FindComponent("CameraFluidRenderer"))
    r.RegisterComponent<engine::CameraFluidRenderer>("CameraFluidRenderer");
  // RegisterGameTypes has run engine::RegisterFluidTypes before this, so a FluidShadowMap added
  // there is found here and not registered a second time.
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
