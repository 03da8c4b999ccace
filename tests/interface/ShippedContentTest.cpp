// The shipped content: every button of every shipped panel and of the main scene bounces, and
// the main scene holds the banner, the container manager and the screen texts, loads without an
// error and plays a level to its end with the banner space switched on halfway.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "game/core/QuorGameManager.h"
#include "interface/BannerController.h"
#include "interface/ButtonAnimator.h"
#include "interface/CanvasContainerResizer.h"
#include "interface/CanvasContainerResizerManager.h"
#include "interface/HoveringTextCanvasController.h"
#include "interface/InterfaceHelpersTestSupport.h"
#include "interface/TypeText.h"
#include "level/LevelManager.h"
#include "minigames/label_pick/LabelElement.h"

namespace interface_helpers_test {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// The objects of a template or scene file that carry a Button, by JSON path, and those of them
// without a ButtonAnimator beside it.
struct ButtonScan {
  std::vector<std::string> buttons, bare;
  void Node(const Json& node, const std::string& where) {
    if (!node.is_object()) return;
    if (auto c = node.find("components"); c != node.end() && c->is_array()) {
      auto has = [&](const char* type) {
        return std::any_of(c->begin(), c->end(), [&](const Json& comp) {
          return comp.is_object() && comp.value("type", "") == type;
        });
      };
      if (has("Button")) {
        buttons.push_back(where);
        if (!has("ButtonAnimator")) bare.push_back(where);
      }
    }
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
      for (std::size_t i = 0; i < ch->size(); ++i) Node((*ch)[i], where + "/children/" + std::to_string(i));
  }
};

TEST(ShippedButtons, EveryButtonOfTheShippedPanelsAndTheMainSceneBounces) {
  ButtonScan scan;
  const fs::path root = SILLAGE_CONTENT_DIR;
  for (const char* folder : {"prefabs", "scenes"})
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path());
      Json j = Json::parse(in);
      std::string file = fs::relative(entry.path(), root).string();
      if (auto objects = j.find("objects"); objects != j.end()) {
        for (std::size_t i = 0; i < objects->size(); ++i)
          scan.Node((*objects)[i], file + ":/objects/" + std::to_string(i));
      } else {
        scan.Node(j, file + ":");
      }
    }
  EXPECT_GE(scan.buttons.size(), 6u) << "the bottle and label buttons, the three complete buttons, the "
                                        "level-complete button";
  EXPECT_TRUE(scan.bare.empty()) << "without a ButtonAnimator: " << ::testing::PrintToString(scan.bare);
}

// The shipped main scene in a game session, as the headless runner plays it.
class ShippedMainScene : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("sillage-interface-helpers-main-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    sillage::SessionOptions options;
    options.contentDir = SILLAGE_CONTENT_DIR;
    options.dataDir = data_;
    session_ = std::make_unique<sillage::GameSession>(options);
    log_ = std::make_unique<engine::LogCapture>(world().log());
    game::QuorGameManager::OnLevelComplete.Add(onComplete_);
    session_->LoadMainScene();
  }
  void TearDown() override {
    game::QuorGameManager::OnLevelComplete.Remove(onComplete_);
    player_.reset();
    log_.reset();
    session_.reset();
    fs::remove_all(data_);
  }
  engine::World& world() { return session_->world(); }
  int Errors() const { return log_->Count(engine::LogLevel::Error) + session_->world().failureCount(); }
  std::string FirstError() const {
    for (const auto& e : log_->Entries())
      if (e.level == engine::LogLevel::Error) return e.text;
    return "";
  }
  // Steps with the built-in player until `done`, looking at the buttons every tenth frame; false
  // when it took more than `seconds`.
  template <class F>
  bool PlayUntil(F&& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds / kFrame); ++frame) {
      if (done()) return true;
      if (player_) player_->Tick();
      world().Step(kFrame);
      if (frame % 10 != 0) continue;
      world().Walk(true, [&](const engine::GameObject& go) {
        if (go.GetComponent<engine::Button>() && seen_.insert(&go).second &&
            !go.GetComponent<game::ButtonAnimator>())
          bare_.push_back(go.name());
        return true;
      });
    }
    return done();
  }
  // The buttons inside a resized container.
  std::vector<engine::Ref<engine::Button>> ResizedButtons() {
    std::vector<engine::Ref<engine::Button>> out;
    for (auto& resizer : game::CanvasContainerResizerManager::Instance->Resizers)
      for (auto& b : resizer->GetComponentsInChildren<engine::Button>(true)) out.push_back(b);
    return out;
  }

  fs::path data_;
  std::unique_ptr<sillage::GameSession> session_;
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<sillage::Autoplayer> player_;
  std::set<const engine::GameObject*> seen_;
  std::vector<std::string> bare_;
  int completes_ = 0;
  game::QuorGameManager::GameEvents onComplete_{[this] { ++completes_; }};
};

TEST_F(ShippedMainScene, HoldsTheBannerAndTheManagerAndPlaysALevelWithTheBannerSpaceOn) {
  auto banner = game::BannerController::Instance;
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->GetComponent<engine::Canvas>()->enabled());
  EXPECT_FLOAT_EQ(banner->canvasGroup()->alpha, 0) << "invisible until shown";
  ASSERT_TRUE(banner->BannerBackground);
  const engine::Rect strip = banner->BannerBackground->rect();
  EXPECT_FLOAT_EQ(strip.y, 0) << "at the bottom of the screen";
  EXPECT_FLOAT_EQ(strip.width, 720);
  EXPECT_GT(strip.height, 0);
  auto image = banner->BannerBackground->GetComponent<engine::Image>();
  ASSERT_TRUE(image);
  EXPECT_FALSE(image->raycastTarget) << "the invisible strip must not take the taps meant for the shop";
  ASSERT_TRUE(game::CanvasContainerResizerManager::Instance);
  EXPECT_TRUE(game::TypeText::Instance);
  ASSERT_TRUE(game::HoveringTextCanvasController::Instance);
  EXPECT_FALSE(game::HoveringTextCanvasController::Instance->ParentCanvas->enabled());

  // Up to the label pick, whose buttons are made last.
  player_ = std::make_unique<sillage::Autoplayer>(world(), sillage::AutoplayPolicy::Success, 1);
  ASSERT_TRUE(PlayUntil([&] { return !world().FindObjectsOfType<game::LabelElement>().empty(); }, 120))
      << FirstError();
  EXPECT_EQ(game::CanvasContainerResizerManager::Instance->Resizers.Count(), 3)
      << "the customer panel's, the bottle pick's and the label pick's containers";

  // Room made for the banner: no button of a resized container stays under it.
  game::CanvasContainerResizerManager::Instance->UpdateCanvasScales(true);
  const float bannerTop = strip.y + strip.height;
  auto buttons = ResizedButtons();
  EXPECT_GE(buttons.size(), 4u);
  for (auto& b : buttons) {
    auto rect = b->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(rect) << b->name();
    EXPECT_GE(rect->rect().y, bannerTop) << b->name();
  }

  // The level plays on to its end.
  ASSERT_TRUE(PlayUntil([&] { return completes_ > 0; }, 120)) << FirstError();
  EXPECT_GE(seen_.size(), 6u);
  EXPECT_TRUE(bare_.empty()) << ::testing::PrintToString(bare_);
  EXPECT_EQ(Errors(), 0) << FirstError();
}

}  // namespace
}  // namespace interface_helpers_test
