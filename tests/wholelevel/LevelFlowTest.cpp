// Levels played to their end by the built-in player on the shipped content: what a success and a
// failure leave in the stored index, when the level-complete screen shows, what its button loads,
// and that one level leaves nothing behind for the next.

#include <cmath>
#include <set>

#include "WholeLevelTestSupport.h"
#include "engine/core/GameObject.h"
#include "game/characters/CharacterAnimationController.h"
#include "game/characters/FaceAnimationController.h"
#include "game/characters/ManAnimationController.h"
#include "game/characters/WomanAnimationController.h"
#include "game/interface/CustomerUIController.h"
#include "game/level/DataStore.h"
#include "game/minigames/flavour_pick/FlavorBottleManager.h"
#include "game/scene/EnvironmentController.h"

namespace wholelevel_test {
namespace {

using sillage::AutoplayPolicy;

game::LevelCompleteCanvasController& Screen() { return *game::LevelCompleteCanvasController::Instance; }

// The screen faded in with its button bound: what the player may press.
bool ScreenLive() {
  auto& s = Screen();
  return s.canvas()->enabled() && s.canvasGroup()->alpha >= 0.999f && s.canvasGroup()->interactable &&
         s.Button->onClick.RuntimeCount() == 1;
}

TEST_F(Shop, ASuccessAdvancesTheIndexByOneAndTheButtonLoadsTheNextRecord) {
  Play(AutoplayPolicy::Success);
  ASSERT_TRUE(RunUntil([&] { return !endings().empty(); }));
  EXPECT_TRUE(endings()[0].success);
  EXPECT_EQ(endings()[0].storedIndex, 1) << "the completion's listeners read the advanced index";
  EXPECT_EQ(StoredLevel(), 1);

  ASSERT_TRUE(RunUntil(ScreenLive));
  EXPECT_EQ(Screen().InfoText->text, "LEVEL SUCCESS!");
  EXPECT_EQ(Screen().Button->GetComponent<engine::Image>()->sprite, Screen().SuccessButton);

  ASSERT_TRUE(RunUntil([&] { return starts().size() == 2; }));
  EXPECT_EQ(starts()[1].storedIndex, 1);
  EXPECT_EQ(starts()[1].record, 1) << "the next record of the list";
  EXPECT_FALSE(Screen().canvasGroup()->interactable) << "the load hides the screen";
  EXPECT_EQ(StoredLevel(), 1) << "loading does not move the index on again";
  EXPECT_EQ(Errors(), 0) << FirstError();
}

struct FailCase {
  const char* name;
  double timeScale;  // set right after the failure
};

class FailedLevel : public Shop, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FailedLevel, KeepsTheIndexShowsTheFailScreenThreeRealSecondsLaterAndReplaysTheRecord) {
  Play(AutoplayPolicy::Fail);
  ASSERT_TRUE(RunUntil([&] { return !endings().empty(); }));
  const Ending failure = endings()[0];
  EXPECT_FALSE(failure.success);
  EXPECT_EQ(failure.storedIndex, 0);
  EXPECT_TRUE(game::DataStore::Instance->PerfumeData.IsFail);

  world().clock().SetTimeScale(GetParam().timeScale);
  const double gameTime = world().clock().time();
  ASSERT_TRUE(RunUntil([&] { return !screenShows().empty(); }, 10));
  EXPECT_GE(screenShows()[0] - failure.real, 3.0 - 1e-6);
  EXPECT_LE(screenShows()[0] - failure.real, 3.0 + kFrame + 1e-6) << "in the first frame 3 s of real time on";
  EXPECT_EQ(Screen().InfoText->text, "LEVEL FAIL!");
  EXPECT_EQ(Screen().BackGroundImage->sprite, Screen().FailBackground);
  if (GetParam().timeScale == 0) {
    EXPECT_EQ(world().clock().time(), gameTime) << "the game stood still meanwhile";
  }

  world().clock().SetTimeScale(1);
  ASSERT_TRUE(RunUntil([&] { return starts().size() == 2; }));
  EXPECT_EQ(starts()[1].record, 0) << "the same record again";
  EXPECT_EQ(StoredLevel(), 0);
  EXPECT_FALSE(game::DataStore::Instance->PerfumeData.IsFail) << "cleared by the new set-up";
  EXPECT_EQ(Errors(), 0) << FirstError();
}

INSTANTIATE_TEST_SUITE_P(TimeScales, FailedLevel,
                         ::testing::Values(FailCase{"Running", 1.0}, FailCase{"Paused", 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shop, AnAllergicPourInOneLevelDoesNotFailTheNext) {
  Play(AutoplayPolicy::Fail);
  ASSERT_TRUE(RunUntil([&] { return starts().size() == 2; }));
  ASSERT_EQ(endings().size(), 1u);
  EXPECT_FALSE(endings()[0].success);

  // The replayed level gets a player who never pours an allergic flavour.
  Play(AutoplayPolicy::Success);
  ASSERT_TRUE(RunUntil([&] { return endings().size() == 2; }));
  EXPECT_TRUE(endings()[1].success);
  EXPECT_EQ(StoredLevel(), 1);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(Shop, ASecondLevelPlayedSinceStartUpBehavesLikeTheFirst) {
  struct Seen {
    int pours = 0;      // frames of the flavour pick checked
    int badButton = 0;  // the complete button bound or visible before its threshold
    int icons = -1;     // request icons when the panel showed
    bool womanInPlace = false, menHidden = false, funnelInPlace = false;
  };
  std::vector<Seen> seen(2);
  auto level = [&] { return std::min<int>(static_cast<int>(starts().size()) - 1, 1); };
  const engine::Vec3 funnelPlace = game::EnvironmentController::Instance->Funnel->transform().position();

  EveryFrame([&] {
    if (starts().empty() || endings().size() >= 2) return;
    Seen& s = seen[static_cast<std::size_t>(level())];
    auto& panel = *game::CustomerUIController::Instance;
    auto pick = levels().GetGamesStatesManager()->FlavorBottleManager;
    if (!pick || !panel.canvas()->enabled() || panel.successFlavors().Empty()) return;
    ++s.pours;
    if (s.icons < 0) s.icons = static_cast<int>(panel.FlavorsParent->children().size());
    const bool reached = panel.chosenElements().Count() >= panel.successFlavors().Count();
    auto group = panel.CompleteButton->GetComponent<engine::CanvasGroup>();
    if (!reached &&
        (panel.isButtonActive() || panel.CompleteButton->onClick.RuntimeCount() != 0 || group->alpha != 0))
      ++s.badButton;
  });
  // Where everyone stands when the first mini-game of each level starts.
  auto atFirstMiniGame = [&](std::size_t minigames) {
    return [&, minigames] { return miniGames().size() > minigames; };
  };

  Play(AutoplayPolicy::Success);
  std::size_t played = 0;
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(RunUntil(atFirstMiniGame(played)));
    Seen& s = seen[static_cast<std::size_t>(i)];
    auto& facade = *game::CharacterAnimationController::Instance;
    engine::Vec3 woman = facade.WomanAnimationController->transform().position();
    s.womanInPlace = std::abs(woman.x) < 0.05f && std::abs(woman.z - 0.9f) < 0.05f;
    s.menHidden = true;
    for (auto& man : facade.ManAnimationControllers)
      s.menHidden = s.menHidden && !man->gameObject().activeInHierarchy();
    ASSERT_TRUE(RunUntil([&] { return miniGames().size() > played + 1; }));  // the flavour pick
    ASSERT_TRUE(RunUntil([&] {
      return static_cast<bool>(levels().GetGamesStatesManager()->FlavorBottleManager->activeItem());
    }));
    s.funnelInPlace =
        (game::EnvironmentController::Instance->Funnel->transform().position() - funnelPlace).Length() <
        1e-4f;
    ASSERT_TRUE(RunUntil([&] { return endings().size() == static_cast<std::size_t>(i + 1); }));
    EXPECT_TRUE(endings()[static_cast<std::size_t>(i)].success) << "level " << i;
    ASSERT_TRUE(RunUntil([&] { return starts().size() == static_cast<std::size_t>(i + 2); }));
    played = miniGames().size();
  }
  EveryFrame({});

  for (int i = 0; i < 2; ++i) {
    const Seen& s = seen[static_cast<std::size_t>(i)];
    EXPECT_GT(s.pours, 0) << "level " << i;
    EXPECT_EQ(s.badButton, 0) << "level " << i << ": the complete button waits for its own threshold";
    EXPECT_EQ(s.icons, 4) << "level " << i << ": one icon per bottle, none left from before";
    EXPECT_TRUE(s.womanInPlace) << "level " << i << ": she walked in to the counter";
    EXPECT_TRUE(s.menHidden) << "level " << i << ": the men wait for a success";
    EXPECT_TRUE(s.funnelInPlace) << "level " << i << ": the funnel came down to its place";
  }
  EXPECT_EQ(StoredLevel(), 2);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// The men are hidden when the next customer walks in and shown again at the next success: their
// faces must come to life each time, not only at the first success.
TEST_F(Shop, TheMensFacesMoveThroughEverySuccess) {
  auto& facade = *game::CharacterAnimationController::Instance;
  ASSERT_FALSE(facade.ManAnimationControllers.Empty());
  // Distinct mouth weights of the men during each success's ending, up to the next level's start.
  std::vector<std::set<float>> mouths(2);
  EveryFrame([&] {
    const std::size_t ended = endings().size();
    if (ended == 0 || ended > mouths.size() || starts().size() > ended) return;
    for (auto& man : facade.ManAnimationControllers) {
      if (!man->gameObject().activeInHierarchy()) continue;
      auto face = man->faceAnimationController();
      mouths[ended - 1].insert(
          face->skinnedMeshRenderer()->GetBlendShapeWeight(game::FaceAnimationController::M));
    }
  });
  Play(AutoplayPolicy::Success);
  ASSERT_TRUE(RunUntil([&] { return starts().size() == 3; }));
  EveryFrame({});
  for (std::size_t i = 0; i < mouths.size(); ++i) {
    EXPECT_TRUE(endings()[i].success);
    EXPECT_GT(mouths[i].size(), 100u) << "success " << i + 1 << ": the mouth keeps moving";
  }
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// Each level's objects go with it: a long session does not gather objects level by level.
TEST_F(Shop, LevelsComeAndGoWithoutGatheringObjectsAtTheSceneRoot) {
  Play(AutoplayPolicy::Success);
  std::vector<std::size_t> roots;
  std::size_t played = 0;
  for (int level = 0; level < 5; ++level) {
    // Once the level's first mini-game starts, the level before it has long been destroyed.
    ASSERT_TRUE(RunUntil([&] { return miniGames().size() > played; }));
    roots.push_back(world().roots().size());
    ASSERT_TRUE(RunUntil([&] { return starts().size() == static_cast<std::size_t>(level + 2); }));
    played = miniGames().size();
  }
  for (std::size_t i = 1; i < roots.size(); ++i) EXPECT_EQ(roots[i], roots[0]) << "level " << i;
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// The ending belongs to its level: a ring box that opens, or the fail delay that runs out, after
// the next level was loaded leaves that level's screen hidden.
struct LateCase {
  const char* name;
  bool success;
  double loadAfter;  // seconds from the end of the level to the next load
};

class LateEnding : public Shop, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateEnding, LeavesTheNextLevelsScreenHidden) {
  ASSERT_TRUE(RunUntil([&] { return !miniGames().empty(); }));  // the walk-in is over
  levels().LevelCompleted(GetParam().success);
  Seconds(GetParam().loadAfter);
  levels().RestartLevel();
  Seconds(9);  // past the longest ring box (2 s wait, 1 s walk, 1 s kneel, 3 s box) and the 3 s delay
  EXPECT_TRUE(screenShows().empty());
  EXPECT_FALSE(Screen().canvas()->enabled());
  EXPECT_EQ(starts().size(), 2u);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

// A man waits at most 2 s, walks 1 s and kneels 1 s before his ring box starts its 3 s: a load
// 4.5 s after a success comes while every box is opening, one after 1 s while the men still walk.
INSTANTIATE_TEST_SUITE_P(Outcomes, LateEnding,
                         ::testing::Values(LateCase{"SuccessWhileTheMenWalk", true, 1.0},
                                           LateCase{"SuccessWhileTheRingBoxOpens", true, 4.5},
                                           LateCase{"Fail", false, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wholelevel_test
