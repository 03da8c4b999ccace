// The interface of the shipped game, drawn while the built-in player plays a level: the
// customer's panel, the pickers and the level-complete screen appear where their rectangles
// say, in portrait and landscape, and nothing the content names falls back to a placeholder.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "interface_render/GlTestSupport.h"
#include "interface_render/PreviewSupport.h"
#include "render/ui/InterfaceRenderer.h"

namespace {

using interface_render_test::Framebuffer;
using interface_render_test::Pixels;

constexpr double kFrame = 1.0 / 60.0;
const engine::Color kBackground{0.1f, 0.2f, 0.3f, 1};

class ShippedInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& gl = interface_render_test::SharedContext();
    ASSERT_TRUE(gl.ok) << "no GL context under the offscreen driver: " << gl.error;
    data_ =
        std::filesystem::temp_directory_path() /
        ("sillage-interface-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data_);
    sillage::SessionOptions options;
    options.contentDir = SILLAGE_CONTENT_DIR;
    options.dataDir = data_;
    session_ = std::make_unique<sillage::GameSession>(options);
    log_ = std::make_unique<engine::LogCapture>(session_->world().log());
    session_->LoadMainScene();
    player_ = std::make_unique<sillage::Autoplayer>(world(), sillage::AutoplayPolicy::Success, 1);
    renderer_ = std::make_unique<render::InterfaceRenderer>();
  }
  void TearDown() override {
    renderer_.reset();
    player_.reset();
    log_.reset();
    session_.reset();
    std::filesystem::remove_all(data_);
  }

  engine::World& world() { return session_->world(); }
  bool RunUntil(const std::function<bool()>& done, double limit = 240) {
    const double end = world().clock().realTime() + limit;
    while (!done()) {
      if (world().clock().realTime() > end) return false;
      player_->Tick();
      world().Step(kFrame);
    }
    return true;
  }
  // A panel that has faded all the way in.
  bool Shown(const std::string& canvas) {
    auto go = world().FindByName(canvas);
    if (!go) return false;
    auto c = go->GetComponent<engine::Canvas>();
    return c && c->isActiveAndEnabled() && engine::GroupAlpha(*go) >= 0.999f;
  }
  Pixels Render(int width, int height, const std::string& preview = "") {
    Framebuffer fb(width, height);
    fb.Begin(kBackground);
    renderer_->Draw(world(), width, height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Pixels px{width, height, fb.Read()};
    if (!preview.empty()) interface_render_test::WritePreview(preview, width, height, px.rgba);
    return px;
  }
  engine::Rect RectOf(const std::string& name) {
    auto go = world().FindByName(name);
    EXPECT_TRUE(go) << name;
    if (!go) return {};
    return go->GetComponent<engine::RectTransform>()->rect();
  }
  static Pixels::Rgb At(const Pixels& px, engine::Vec2 canvasPoint) {
    return px.At(render::WindowPointFromCanvas(canvasPoint, px.width, px.height));
  }
  // How many pixels inside a canvas rectangle are within `tolerance` of `colour`.
  static int Count(const Pixels& px, engine::Rect r, Pixels::Rgb colour, int tolerance) {
    const engine::Vec2 a = render::WindowPointFromCanvas({r.x, r.y + r.height}, px.width, px.height);
    const engine::Vec2 b = render::WindowPointFromCanvas({r.x + r.width, r.y}, px.width, px.height);
    int n = 0;
    for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
      for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x) {
        const auto p = px.At(x, y);
        n += std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
             std::abs(p.b - colour.b) <= tolerance;
      }
    return n;
  }

  std::filesystem::path data_;
  std::unique_ptr<sillage::GameSession> session_;
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<sillage::Autoplayer> player_;
  std::unique_ptr<render::InterfaceRenderer> renderer_;
};

TEST_F(ShippedInterface, TheCustomersPanelShowsItsCardRequestAndFlavours) {
  ASSERT_TRUE(RunUntil([&] { return Shown("CustomerCanvas"); }));
  RunUntil([] { return false; }, 0.5);  // the flavour icons settle into their row
  const Pixels px = Render(720, 1280, "interface-customer-panel");
  // The card: the white panel at 0.9 alpha over the background, below the photo.
  const engine::Rect card = RectOf("Card");
  const auto panel = At(px, {card.x + 40, card.y + 30});
  EXPECT_GT(panel.r, 220);
  EXPECT_GT(panel.g, 220);
  EXPECT_GT(panel.b, 220);
  // The portrait has skin and hair, not panel white.
  const engine::Rect photo = RectOf("Photo");
  EXPECT_GT(Count(px, photo, {247, 207, 179}, 24), 400) << "no skin in the portrait";
  // The request's runs in their colours, inside the request's rectangle.
  const engine::Rect request = RectOf("Request");
  EXPECT_GT(Count(px, request, {0x3a, 0x2a, 0x30}, 40), 150);
  EXPECT_GT(Count(px, request, {0x2e, 0x9e, 0x44}, 40), 40);
  EXPECT_GT(Count(px, request, {0xd6, 0x2c, 0x2c}, 40), 40);
  // Each flavour icon's ring is tinted green (wanted) or red (allergic).
  int rings = 0;
  for (int i = 0;; ++i) {
    auto border = world().FindByName("Border", i);
    if (!border) break;
    const engine::Rect r = border->GetComponent<engine::RectTransform>()->rect();
    const auto ring = At(px, {r.center().x + r.width * 0.445f, r.center().y});
    EXPECT_TRUE((ring.g > 150 && ring.r < 90) || (ring.r > 150 && ring.g < 90))
        << ring.r << "," << ring.g << "," << ring.b;
    ++rings;
  }
  EXPECT_GT(rings, 1);
}

TEST_F(ShippedInterface, TheLevelCompleteScreenCoversTheWindowInBothOrientations) {
  ASSERT_TRUE(RunUntil([&] { return Shown("LevelCompleteCanvas"); }));
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const Pixels px = Render(
        width, height, "interface-level-complete-" + std::to_string(width) + "x" + std::to_string(height));
    // The sunburst reaches every corner of the window.
    for (auto [x, y] : {std::pair{2, 2}, std::pair{width - 3, 2}, std::pair{2, height - 3},
                        std::pair{width - 3, height - 3}}) {
      const auto p = px.At(x, y);
      EXPECT_TRUE(p.r > 200 && p.g > 90 && p.b < 140)
          << x << "," << y << ": " << p.r << "," << p.g << "," << p.b;
    }
    // The next button is blue where its rectangle is, with its white arrow in the middle.
    const engine::Rect button = RectOf("Button");
    const auto left = At(px, {button.x + button.width * 0.12f, button.center().y});
    EXPECT_GT(left.b, left.r + 60) << left.r << "," << left.g << "," << left.b;
    EXPECT_GT(Count(px, button, {255, 255, 255}, 12), 50);
    // White lettering in the information label.
    EXPECT_GT(Count(px, RectOf("Info"), {255, 255, 255}, 20), 300);
  }
}

TEST_F(ShippedInterface, AWholeLevelDrawsWithNoPlaceholderAndNoGlError) {
  int frame = 0;
  const char* moments[] = {"interface-bottle-pick", "interface-label-pick"};
  const char* canvases[] = {"BottlePickCanvas", "LabelPickCanvas"};
  bool written[2] = {false, false};
  const bool ended = RunUntil([&] {
    if (++frame % 15 == 0) Render(360, 640);
    for (int i = 0; i < 2; ++i)
      if (!written[i] && Shown(canvases[i])) {
        written[i] = true;
        Render(720, 1280, moments[i]);
      }
    return Shown("LevelCompleteCanvas");
  });
  EXPECT_TRUE(ended);
  EXPECT_TRUE(written[0] && written[1]) << "the pickers were never shown";
  EXPECT_EQ(log_->CountContaining(engine::LogLevel::Warning, "no generated image"), 0);
  EXPECT_EQ(log_->Count(engine::LogLevel::Error), 0);
  EXPECT_GT(renderer_->lastDrawCalls(), 0);
}

}  // namespace
