// The level-complete screen: its success and fail looks, its one run-time listener, a duplicate
// screen; and, on the level flow's own small main scene, its button during and after the fade-in.

#include <optional>

#include "core/QuorGameManager.h"
#include "interface/LevelCompleteCanvasController.h"
#include "interface/PanelTestSupport.h"
#include "level/LevelManager.h"

namespace panels_test {
namespace {

using engine::GameObject;
using engine::Ref;
using game::LevelCompleteCanvasController;
using game::LevelManager;
using game::QuorGameManager;

class LevelCompleteScreen : public PanelWorld {
 protected:
  LevelCompleteScreen() { Load("scenes/LevelComplete"); }
  LevelCompleteCanvasController& screen() { return *LevelCompleteCanvasController::Instance; }
  std::string SpriteOf(const std::string& name) {
    auto& sprite = Get<engine::Image>(name).sprite;
    return sprite ? sprite->image : "none";
  }
};

TEST_F(LevelCompleteScreen, DressesForTheOutcomeAndFadesIn) {
  struct Case {
    bool isSuccess;
    const char* text;
    const char* background;
    const char* button;
  };
  for (Case c : {Case{true, "LEVEL SUCCESS!", "sun", "next"}, Case{false, "LEVEL FAIL!", "rain", "retry"},
                 Case{true, "LEVEL SUCCESS!", "sun", "next"}}) {
    SCOPED_TRACE(c.text);
    screen().Hide();
    Frames(kFadeFrames);
    ASSERT_FALSE(screen().canvas()->enabled());
    screen().Show(c.isSuccess);
    EXPECT_EQ(Get<engine::RichTextLabel>("Info").text, c.text);
    EXPECT_EQ(SpriteOf("Background"), c.background);
    EXPECT_EQ(SpriteOf("Button"), c.button);
    EXPECT_TRUE(screen().canvas()->enabled());
    EXPECT_FALSE(screen().canvasGroup()->interactable);
    Frames(kFadeFrames);
    EXPECT_FLOAT_EQ(screen().canvasGroup()->alpha, 1);
    EXPECT_TRUE(screen().canvasGroup()->interactable);
  }
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(LevelCompleteScreen, ShowingTwiceLeavesOneRuntimeListenerAndTheBoundOneStays) {
  auto& onClick = Get<engine::Button>("Button").onClick;
  ASSERT_EQ(onClick.persistent.Count(), 1) << "the fixture binds the confetti to the button";
  screen().Show(true);
  EXPECT_EQ(onClick.RuntimeCount(), 1u);
  screen().Show(false);
  EXPECT_EQ(onClick.RuntimeCount(), 1u);
  EXPECT_EQ(onClick.persistent.Count(), 1);
  EXPECT_EQ(Get<engine::RichTextLabel>("Info").text, "LEVEL FAIL!") << "the look of the last call";
}

TEST_F(LevelCompleteScreen, ADuplicateScreenIsDestroyedAndTheFirstStaysInService) {
  Ref<LevelCompleteCanvasController> first = LevelCompleteCanvasController::Instance;
  GameObject& spare = world.CreateObject("Spare Screen");
  spare.AddComponent<engine::Canvas>();
  spare.AddComponent<engine::CanvasGroup>();
  GameObject& button = world.CreateObject("Button", &spare.transform());
  button.AddComponent<engine::Image>();
  button.AddComponent<engine::Button>();
  // Added bare, so that its fields can be set before its creation step runs on activation.
  spare.SetActive(false);
  auto& duplicate = spare.AddComponent<LevelCompleteCanvasController>();
  duplicate.Button = button.GetComponent<engine::Button>();
  spare.SetActive(true);
  Ref<LevelCompleteCanvasController> dup(duplicate);

  EXPECT_EQ(log.Count(engine::LogLevel::Error, "This Component was destroyed"), 1);
  EXPECT_EQ(LevelCompleteCanvasController::Instance, first);
  EXPECT_FALSE(spare.GetComponent<engine::Canvas>()->enabled()) << "it still set its panel up";
  Frames(1);
  EXPECT_FALSE(dup);
  EXPECT_TRUE(world.FindByName("Spare Screen"));
  screen().Show(true);
  EXPECT_TRUE(first->canvas()->enabled());
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

// The level flow's main scene: the screen shows at a level's end, and its button loads a level.
class LevelCompleteButton : public PanelWorld {
 protected:
  LevelCompleteButton() : PanelWorld(GameDataDir()) {}
  static constexpr int kWalkInFrames = 135;
  LevelCompleteCanvasController& screen() { return *LevelCompleteCanvasController::Instance; }
  // Steps until the screen is on (at most `limit` frames); the frames it took.
  int UntilScreenOn(int limit) {
    int n = 0;
    while (!screen().canvas()->enabled() && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
  void EndAndTapThrough(bool isSuccess, int indexAfter, const char* levelAfter);
};

// A level ends, the screen fades in, the button is tapped during and after the fade-in.
void LevelCompleteButton::EndAndTapThrough(bool isSuccess, int indexAfter, const char* levelAfter) {
  storage->saved[LevelManager::LevelPrefName] = 4;
  world.settings().UseStorage(storage);
  Load("scenes/LevelFlow");
  Frames(1 + kWalkInFrames);
  ASSERT_EQ(LevelManager::Instance->liveLevel()->gameObject().name(), "Level1");
  int starts = 0;
  ScopedHandler onStart(QuorGameManager::OnLevelStart, QuorGameManager::GameEvents([&] { ++starts; }));

  LevelManager::Instance->LevelCompleted(isSuccess);
  EXPECT_LE(UntilScreenOn(10 * 60), 7 * 60) << "at the latest once a ring box has opened";
  ASSERT_TRUE(screen().canvas()->enabled());
  GameObject& button = screen().Button->gameObject();
  EXPECT_TRUE(Tap(button)) << "the screen takes the pointer during its fade-in";
  EXPECT_EQ(starts, 0) << "but the button does nothing yet";
  // With two men the success screen is shown once per ring box; it takes input once the fade-in
  // of the last show has ended.
  int frames = 0;
  while (!screen().canvasGroup()->interactable && frames < 10 * 60) {
    Frames(1);
    ++frames;
    if (frames % 5 == 0) {
      ASSERT_TRUE(Tap(button));
      ASSERT_EQ(starts, 0) << "a tap " << frames << " frames after the screen came on";
    }
  }
  EXPECT_GE(frames, kFadeFrames);
  EXPECT_FLOAT_EQ(screen().canvasGroup()->alpha, 1);
  EXPECT_TRUE(Tap(button));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(LevelManager::Instance->GetLevel(), indexAfter);
  EXPECT_EQ(storage->saved[LevelManager::LevelPrefName], indexAfter);
  EXPECT_EQ(LevelManager::Instance->liveLevel()->gameObject().name(), levelAfter);
  EXPECT_FALSE(screen().canvasGroup()->interactable) << "the load hides the screen";
  Frames(kFadeFrames);
  EXPECT_FALSE(screen().canvas()->enabled());
  EXPECT_EQ(world.failureCount(), 0) << FirstError();
}

TEST_F(LevelCompleteButton, AfterASuccessItMovesTheSavedLevelOnByOne) { EndAndTapThrough(true, 5, "Level2"); }

TEST_F(LevelCompleteButton, AfterAFailureItReplaysTheSameLevel) { EndAndTapThrough(false, 4, "Level1"); }

}  // namespace
}  // namespace panels_test
