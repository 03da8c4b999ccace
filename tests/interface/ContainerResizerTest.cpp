// Container resizing: the banner offsets on and off, the manager's list from creation and
// registration, a container that registers while the banner state is on, a second manager, and
// a container without a manager.

#include <string>

#include "interface/CanvasContainerResizer.h"
#include "interface/CanvasContainerResizerManager.h"
#include "interface/InterfaceHelpersTestSupport.h"

namespace interface_helpers_test {
namespace {

using engine::Rect;
using engine::Ref;
using game::CanvasContainerResizer;
using game::CanvasContainerResizerManager;

// Switches the banner state through the manager and compares the rectangles of the containers that
// follow it. Loading the scene creates the manager, which collects the containers it finds; each
// container also registers itself on its first frame, so the tests step once before they count or
// resize. Rectangles read as x, y, width, height, with y measured from the lower edge of a 720 by
// 1280 canvas.
class ContainerResizerTest : public HelperWorld {
 protected:
  CanvasContainerResizerManager& manager() { return *CanvasContainerResizerManager::Instance; }
  Rect RectOf(const std::string& name) { return Get<engine::RectTransform>(name).rect(); }
};

TEST_F(ContainerResizerTest, TheBannerStateMovesTheUpperAndLowerEdgesAndOffPutsThemOnTheAnchors) {
  Load();
  Frames(1);
  ASSERT_EQ(manager().Resizers.Count(), 2) << "found on creation, not added again when they register";
  EXPECT_EQ(manager().Resizers[0], Object("Container").GetComponent<CanvasContainerResizer>());
  EXPECT_EQ(manager().Resizers[1], Object("Header").GetComponent<CanvasContainerResizer>());
  EXPECT_EQ(RectOf("Container"), (Rect{20, 0, 680, 1280}));
  EXPECT_EQ(RectOf("Button"), (Rect{210, 40, 300, 100}));

  // Container's lower edge rises by 150 and its upper edge drops by 30, so its height is 1280 -
  // 150 - 30 = 1100. Button keeps its size and goes from y 40 to 190. Header gives up 50 at the
  // top alone: 1280 - 50 = 1230.
  manager().UpdateCanvasScales(true);
  EXPECT_TRUE(manager().bannerEnable());
  // OffsetTop -30 and OffsetBottom 150; the side margins of 20 stay.
  EXPECT_EQ(RectOf("Container"), (Rect{20, 150, 680, 1100}));
  EXPECT_EQ(RectOf("Button"), (Rect{210, 190, 300, 100})) << "what it holds moves with it";
  EXPECT_EQ(RectOf("Header"), (Rect{0, 0, 720, 1230}));

  manager().UpdateCanvasScales(false);
  for (const char* name : {"Container", "Header"}) {
    SCOPED_TRACE(name);
    auto& rect = Get<engine::RectTransform>(name);
    EXPECT_FLOAT_EQ(rect.offsetMin().y, 0);
    EXPECT_FLOAT_EQ(rect.offsetMax().y, 0);
  }
  EXPECT_EQ(RectOf("Container"), (Rect{20, 0, 680, 1280}));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(ContainerResizerTest, AContainerThatRegistersLaterTakesTheCurrentStateAtOnce) {
  Load();
  Frames(1);
  manager().UpdateCanvasScales(true);
  auto late = library.Instantiate(*library.LoadTemplate("prefabs/Container"), &Object("Panel").transform());
  EXPECT_EQ(late->GetComponent<engine::RectTransform>()->rect(), (Rect{0, 0, 720, 1280}))
      << "not before it registers";
  Frames(1);
  // The state was switched on before this container existed, so it is the registration that
  // applies it: 90 off the bottom and 10 off the top leave 1280 - 100 = 1180.
  EXPECT_EQ(late->GetComponent<engine::RectTransform>()->rect(), (Rect{0, 90, 720, 1180}));
  ASSERT_EQ(manager().Resizers.Count(), 3);

  auto resizer = late->GetComponent<CanvasContainerResizer>();
  // It registered itself in the frame above, so this second call must find it in the list and add
  // nothing.
  manager().RegisterCanvasResizer(resizer);
  EXPECT_EQ(manager().Resizers.Count(), 3) << "registered once";

  // Destroyed with its level: it leaves the list, and the others go on being resized.
  world.Destroy(late);
  Frames(1);
  EXPECT_EQ(manager().Resizers.Count(), 2);
  // Goes through the list after the removal; an entry left behind for the destroyed container
  // would be reached here.
  manager().UpdateCanvasScales(false);
  EXPECT_EQ(RectOf("Container"), (Rect{20, 0, 680, 1280}));
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(ContainerResizerTest, ASecondManagerGoesQuietlyAndTheFirstKeepsTheContainers) {
  Load();
  Ref<CanvasContainerResizerManager> first = CanvasContainerResizerManager::Instance;
  Ref<CanvasContainerResizerManager> second(
      world.CreateObject("Spare").AddComponent<CanvasContainerResizerManager>());
  EXPECT_EQ(CanvasContainerResizerManager::Instance, first);
  EXPECT_EQ(second->Resizers.Count(), 2) << "it still looks for the containers before it goes";
  Frames(1);
  // Only the component is destroyed. Its object stays in the world, and nothing is logged, not
  // even a warning.
  EXPECT_FALSE(second);
  EXPECT_TRUE(world.FindByName("Spare"));
  EXPECT_TRUE(log.Entries().empty());
  first->UpdateCanvasScales(true);
  EXPECT_EQ(RectOf("Header"), (Rect{0, 0, 720, 1230}));
}

TEST_F(ContainerResizerTest, AContainerWithoutAManagerSaysWhatItNeedsAndTheGameRunsOn) {
  // The scene is not loaded, so no manager exists. The canvas is there to give the container a
  // parent to be laid out in.
  engine::GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<engine::Canvas>();
  canvas.AddComponent<engine::RectTransform>();
  engine::GameObject& container = world.CreateObject("Lonely", &canvas.transform());
  container.AddComponent<engine::RectTransform>();
  container.AddComponent<CanvasContainerResizer>();
  Frames(1);
  // The failure comes from the container's first frame, where it tries to register, and is counted
  // once.
  EXPECT_EQ(world.failureCount(), 1);
  EXPECT_NE(FirstError().find("needs a CanvasContainerResizerManager"), std::string::npos) << FirstError();
  // Destroying it runs the unregistering side, which has to accept that there is no manager; the
  // count staying at 1 shows that it does.
  world.Destroy(&container);
  Frames(2);
  EXPECT_EQ(world.failureCount(), 1) << "nothing to unregister from";
}

}  // namespace
}  // namespace interface_helpers_test
