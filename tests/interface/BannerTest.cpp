// The banner: it starts invisible on an enabled canvas, fades in and out as a whole without
// touching its group's flags, grows by 5 layout units on Android only, and the banner created
// last is the instance.

#include <string>
#include <vector>

#include "engine/tween/Ease.h"
#include "interface/BannerController.h"
#include "interface/InterfaceHelpersTestSupport.h"

namespace interface_helpers_test {
namespace {

using engine::Ref;
using engine::RuntimePlatform;
using game::BannerController;

// Tests the banner both as the loaded scene's own object and as copies made from its prefab.
// Showing and hiding are tweens on the group's alpha, so the tests step a set number of frames and
// compare with the default ease at the halfway point and at the end. The height is settled on
// creation from the platform of that moment, which is why the platform is always set before a
// banner is made.
class BannerTest : public HelperWorld {};

TEST_F(BannerTest, StartsInvisibleAndFadesAsAWholeLeavingItsFlagsAlone) {
  Load();
  BannerController& banner = *BannerController::Instance;
  auto& group = Get<engine::CanvasGroup>("Banner");
  auto& canvas = Get<engine::Canvas>("Banner");
  EXPECT_TRUE(canvas.enabled()) << "authored off, switched on on creation";
  EXPECT_FLOAT_EQ(group.alpha, 0);

  banner.Show();
  Frames(9);
  // The fade takes 18 frames, so after 9 the alpha is the ease's value at one half.
  EXPECT_NEAR(group.alpha, engine::Evaluate(engine::kDefaultEase, 0.5f), 1e-4);
  Frames(9);
  EXPECT_FLOAT_EQ(group.alpha, 1);
  banner.Hide();
  Frames(18);
  EXPECT_FLOAT_EQ(group.alpha, 0);
  // Hiding works through the alpha alone, so the canvas stays enabled and the next Show needs only
  // a fade.
  EXPECT_TRUE(canvas.enabled());
  EXPECT_FALSE(group.interactable) << "as authored";
  EXPECT_FALSE(group.blocksRaycasts) << "as authored";

  // Bound to a button in content, and with a designer's duration.
  banner.AnimationDuration = 0.6f;
  banner.Show();
  Frames(18);
  EXPECT_NEAR(group.alpha, engine::Evaluate(engine::kDefaultEase, 0.5f), 1e-4);
  Frames(18);
  EXPECT_FLOAT_EQ(group.alpha, 1);
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(BannerTest, OnlyAndroidMakesTheBackgroundTallerAndTheLastBannerIsTheInstance) {
  Load();
  auto banner = library.LoadTemplate("prefabs/Banner");
  struct Case {
    RuntimePlatform platform;
    float height;
  };
  // The prefab's strip is 90 high and Android adds 5. Android comes first, so the 90 in the later
  // rows also shows that the growth changed the copy and not the shared template.
  for (Case c : {Case{RuntimePlatform::Android, 95}, Case{RuntimePlatform::IPhonePlayer, 90},
                 Case{RuntimePlatform::LinuxPlayer, 90}, Case{RuntimePlatform::WebGLPlayer, 90},
                 Case{RuntimePlatform::Editor, 90}}) {
    SCOPED_TRACE(static_cast<int>(c.platform));
    world.platform().platform = c.platform;
    Ref<engine::GameObject> made = library.Instantiate(*banner);
    auto strip = made->transform().Find("Strip")->gameObject().GetComponent<engine::RectTransform>();
    EXPECT_FLOAT_EQ(strip->rect().height, c.height);
    EXPECT_FLOAT_EQ(strip->rect().width, 720) << "the width stays";
    // Each new banner takes over the instance, although the earlier ones still exist.
    EXPECT_EQ(BannerController::Instance, made->GetComponent<BannerController>());
  }
  EXPECT_FLOAT_EQ(Get<engine::RectTransform>("Background").rect().height, 100)
      << "the scene's banner was created on the default platform";
  EXPECT_TRUE(log.Entries().empty());
}

TEST_F(BannerTest, ABannerWithoutItsGroupOrBackgroundSaysWhatIsMissing) {
  // Android is where the background gets resized, so a missing one matters here.
  world.platform().platform = RuntimePlatform::Android;
  engine::GameObject& bare = world.CreateObject("BareBanner");
  bare.AddComponent<engine::Canvas>();
  bare.AddComponent<BannerController>();
  engine::GameObject& noStrip = world.CreateObject("NoStrip");
  noStrip.AddComponent<engine::Canvas>();
  noStrip.AddComponent<engine::CanvasGroup>();
  noStrip.AddComponent<BannerController>();
  std::vector<std::string> errors;
  for (auto& e : log.Entries())
    if (e.level == engine::LogLevel::Error) errors.push_back(e.text);
  // One error per object: the first lacks both group and background but reports only the group.
  // The assert also guards the indexing below.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("needs a Canvas and a CanvasGroup"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("BannerBackground"), std::string::npos) << errors[1];
  // Nothing is checked afterwards; the incomplete banners just have to get through some frames
  // without a crash.
  Frames(5);
}

}  // namespace
}  // namespace interface_helpers_test
