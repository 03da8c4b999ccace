// The guidance a new player gets on the shipped content: the tutorial hand points at something
// that takes the press, in the level where a mini-game is met first, and goes when the player
// acts; the spray step counts its sprays down; the fail screen names the allergen.

#include "WholeLevelTestSupport.h"
#include "engine/physics/Taps.h"
#include "engine/scene/Screen.h"
#include "game/interface/GuideController.h"
#include "game/level/DataStore.h"
#include "game/minigames/bottle_pick/PerfumeBottleUIItem.h"
#include "game/minigames/flavour_pick/FlavorBottleItem.h"

namespace wholelevel_test {
namespace {

using sillage::AutoplayPolicy;

class Guide : public Shop {
 protected:
  game::GuideController& guide() {
    auto g = world().FindObjectOfType<game::GuideController>();
    EXPECT_TRUE(g);
    return *g;
  }
  bool Playing(game::MiniGameType type) {
    return !miniGames().empty() && miniGames().back() == type;
  }
  // The hand shows within a few seconds of the mini-game's start and points at `point`.
  void ExpectHand(engine::Vec2& point) {
    ASSERT_TRUE(RunUntil([&] { return guide().handShown(); }, 6)) << "no hand";
    ASSERT_TRUE(guide().HandPoint(point));
  }
  int PouringBottles() {
    int n = 0;
    for (auto& item : world().FindObjectsOfType<game::FlavorBottleItem>()) n += item->IsEnable ? 0 : 1;
    return n;
  }
};

TEST_F(Guide, InTheFirstLevelTheHandPointsAtWhatTakesThePressAndGoesWhenThePlayerActs) {
  engine::Screen::Of(world()).SetSize(390 * 3, 844 * 3);
  ASSERT_TRUE(RunUntil([&] { return Playing(game::MiniGameType::PerfumeBottlePick); }));
  engine::Vec2 point;
  ExpectHand(point);
  // A press where the hand points picks a bottle.
  auto& ui = engine::UiEvents::Of(world());
  ASSERT_TRUE(ui.PointerDown(point));
  ui.PointerUp(point);
  Seconds(0.1);
  EXPECT_FALSE(guide().handShown());
  auto buttons = world().FindObjectsOfType<game::PerfumeBottleUIItem>();
  ASSERT_FALSE(buttons.empty());
  // On to the flavour pick: the hand points at a bottle, and a tap there starts its pour.
  Play(AutoplayPolicy::Success);
  ASSERT_TRUE(RunUntil([&] { return Playing(game::MiniGameType::FlavorPick); }));
  StopPlaying();
  ExpectHand(point);
  EXPECT_EQ(PouringBottles(), 0);
  const engine::Screen& s = engine::Screen::Of(world());
  const auto fit = engine::CanvasPlacement::Fit({720, 1280}, {float(s.width()), float(s.height())});
  engine::Taps::TapAtScreen(fit.ToScreen(point));
  Frame();
  Frame();
  EXPECT_EQ(PouringBottles(), 4) << "the tap where the hand points did not start a pour";
  EXPECT_FALSE(guide().handShown());
  EXPECT_EQ(Errors(), 0) << FirstError();
}

TEST_F(Guide, TheSecondLevelShowsNoHandForGamesMetBeforeAndTheSprayCountsDown) {
  Play(AutoplayPolicy::Success);
  std::vector<std::string> counts;
  EveryFrame([&] {
    const std::string text = world().FindByName("Progress")->GetComponent<engine::RichTextLabel>()->text;
    if (!text.empty() && (counts.empty() || counts.back() != text)) counts.push_back(text);
  });
  ASSERT_TRUE(RunUntil([&] { return starts().size() == 2; }));
  EveryFrame({});
  EXPECT_EQ(counts, (std::vector<std::string>{"3 sprays left", "2 sprays left", "1 spray left"}));
  StopPlaying();
  ASSERT_TRUE(RunUntil([&] { return Playing(game::MiniGameType::PerfumeBottlePick); }));
  bool hand = false;
  for (int i = 0; i < 5 * 60; ++i) {
    Frame();
    hand = hand || guide().handShown();
  }
  EXPECT_FALSE(hand) << "the bottle pick was met in the first level";
}

TEST_F(Guide, TheFailScreenNamesTheAllergenSheReactedTo) {
  Play(AutoplayPolicy::Fail);
  ASSERT_TRUE(RunUntil([&] { return !screenShows().empty(); }));
  StopPlaying();  // the screen stays until Retry is pressed
  Seconds(1);
  auto reason = world().FindByName("FailReason");
  ASSERT_TRUE(reason);
  EXPECT_GT(engine::GroupAlpha(*reason), 0.9f);
  const std::string text = reason->transform().Find("Text")->gameObject().GetComponent<engine::RichTextLabel>()->text;
  EXPECT_NE(text.find("allergic to"), std::string::npos) << text;
  auto icon = reason->transform().Find("Icon")->gameObject().GetComponent<engine::Image>();
  EXPECT_TRUE(icon->sprite);
}

}  // namespace
}  // namespace wholelevel_test
