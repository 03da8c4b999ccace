// The shipped content for the scene services: a camera view for every Waypoint, and a main scene
// whose main camera carries the camera manager and whose light carries the shadow map.

#include <set>

#include "GameTypes.h"
#include "SceneTestSupport.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/Enum.h"
#include "engine/fluid/FluidRenderers.h"
#include "engine/scene/Camera.h"
#include "scene/CameraManager.h"
#include "scene/LightController.h"

namespace scene_test {
namespace {

engine::TypeRegistry& ShippedTypes() {
  static engine::TypeRegistry types = [] {
    engine::TypeRegistry t;
    game::RegisterGameTypes(t);
    return t;
  }();
  return types;
}

class ShippedContent : public SceneWorld {
 protected:
  engine::ContentLibrary library{SILLAGE_CONTENT_DIR, ShippedTypes()};
};

TEST_F(ShippedContent, EveryWaypointHasOneViewInsideTheShop) {
  auto views = library.Load<game::WaypointContainerSO>("records/waypoints/Waypoints");
  std::multiset<std::string> names;
  for (const auto& v : views->WaypointList) {
    ASSERT_TRUE(v);
    names.insert(v->name);
    EXPECT_GT(v->Position.y, 1.2f) << v->name;
    // The endings look down over the counter at the men kneeling behind it, below the ceiling.
    EXPECT_LT(v->Position.y, 3.2f) << v->name;
    EXPECT_GT(v->FieldOfView, 20) << v->name;
    EXPECT_LT(v->FieldOfView, 90) << v->name;
  }
  for (auto& [value, name] : EnumEntries(game::Waypoint{})) {
    (void)value;
    EXPECT_EQ(names.count(std::string(name)), 1u) << name;
  }
  EXPECT_EQ(names.size(), EnumEntries(game::Waypoint{}).size());
}

TEST_F(ShippedContent, MainSceneCameraAndLightHaveWhatTheirControllersFetch) {
  library.LoadScene(world, "scenes/main");
  auto camera = engine::Camera::main();
  ASSERT_TRUE(camera);
  EXPECT_TRUE(camera->isMain);
  auto manager = camera->GetComponent<game::CameraManager>();
  ASSERT_TRUE(manager) << "the camera manager moves the main camera's own object";
  EXPECT_EQ(game::CameraManager::Instance, manager);
  ASSERT_TRUE(manager->WaypointContainer);
  EXPECT_EQ(manager->WaypointContainer->path, "records/waypoints/Waypoints");
  EXPECT_TRUE(camera->GetComponent<engine::CameraFluidRenderer>());
  ASSERT_TRUE(game::LightController::Instance);
  EXPECT_TRUE(game::LightController::Instance->GetComponent<engine::FluidShadowMap>());

  // The starting view is where the camera stands, since the first request for it moves nothing.
  auto start = library.Load<game::WaypointSO>("records/waypoints/FlavorPick");
  EXPECT_TRUE(Near(camera->transform().position(), start->Position));
  EXPECT_TRUE(SameRotation(camera->transform().rotation(), engine::Quat::Euler(start->Rotation)));
  EXPECT_EQ(camera->fieldOfView, start->FieldOfView);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

}  // namespace
}  // namespace scene_test
