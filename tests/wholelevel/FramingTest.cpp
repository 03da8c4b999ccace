// What the player must see, on every screen shape, through whole levels played by the built-in
// player: everything that takes a tap at that moment lies inside the picture, is not behind the
// fog or under the interface, and is at least 44 CSS pixels across; during the success and fail
// endings the characters' heads and the ring boxes stay in frame. Checked from the scene's own
// geometry projected through the main camera.

#include <algorithm>
#include <cmath>
#include <sstream>

#include "WholeLevelTestSupport.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "game/minigames/flavour_pick/FlavorBottleItem.h"
#include "game/minigames/spraying/PerfumeSprayController.h"
#include "game/scene/FogController.h"

namespace wholelevel_test {
namespace {

using sillage::AutoplayPolicy;

struct Shape {
  const char* name;
  int width, height;  // pixels
  float ratio;        // pixels per CSS pixel
};
const Shape kShapes[] = {
    {"720x1280", 720, 1280, 1},         {"390x844@3", 1170, 2532, 3},
    {"1080x2400@2.625", 1080, 2400, 2.625f}, {"desktop 1280x720", 1280, 720, 1},
};
constexpr float kMinCss = 44;

struct Box {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  bool behind = false;
  void Add(engine::Vec3 p) {
    if (p.z <= 0) behind = true;
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  engine::Vec2 centre() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
};

class Framing : public Shop {
 protected:
  // The screen rectangle of a box around `centre` with half extents `half`, seen by the camera.
  Box Project(const engine::Transform& t, engine::Vec3 centre, engine::Vec3 half) {
    Box b;
    auto camera = engine::Camera::MainOf(world());
    for (int i = 0; i < 8; ++i) {
      engine::Vec3 local{centre.x + ((i & 1) ? half.x : -half.x), centre.y + ((i & 2) ? half.y : -half.y),
                         centre.z + ((i & 4) ? half.z : -half.z)};
      b.Add(camera->WorldToScreenPoint(t.TransformPoint(local)));
    }
    return b;
  }

  // Whether the fog stands between the camera and a world point, visibly.
  bool Fogged(engine::Vec3 at) {
    auto fog = game::FogController::Instance;
    if (!fog) return false;
    auto sprite = fog->GetComponent<engine::SpriteRenderer>();
    if (!sprite || sprite->color.a < 0.05f) return false;
    auto camera = engine::Camera::MainOf(world());
    const engine::Transform& t = fog->transform();
    const engine::Vec3 a = t.InverseTransformPoint(camera->transform().position());
    const engine::Vec3 b = t.InverseTransformPoint(at);
    if ((a.z > 0) == (b.z > 0)) return false;  // both on one side of the veil
    const float k = a.z / (a.z - b.z);
    const engine::Vec3 hit = a + (b - a) * k;
    return std::fabs(hit.x) <= 0.5f && std::fabs(hit.y) <= 0.5f;
  }

  // The names of visible interface pictures over a screen point, on canvases sorted above
  // `aboveOrder` (the tutorial hand, which points at it on purpose, aside).
  std::string CoveredBy(engine::Vec2 pixel, const Shape& s, int aboveOrder) {
    const auto fit = engine::CanvasPlacement::Fit({720, 1280}, {float(s.width), float(s.height)});
    const engine::Vec2 p = fit.ToCanvas(pixel);
    std::string names;
    for (auto& image : world().FindObjectsOfType<engine::Image>()) {
      auto& go = image->gameObject();
      if (!go.activeInHierarchy() || !image->enabled() || image->color.a < 0.1f) continue;
      if (engine::GroupAlpha(go) < 0.1f) continue;
      engine::Ref<engine::Canvas> canvas;
      for (auto* o = &go.transform(); o; o = o->parent())
        if (auto c = o->gameObject().GetComponent<engine::Canvas>()) canvas = c;
      if (!canvas || !canvas->isActiveAndEnabled() || canvas->sortingOrder <= aboveOrder) continue;
      if (canvas->gameObject().name() == "TutorialCanvas") continue;
      auto rt = go.GetComponent<engine::RectTransform>();
      if (!rt) continue;
      const engine::Rect r = rt->rect();
      if (r.width >= 719 || r.height >= 1279) continue;  // a full-screen backdrop
      if (p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height) names += go.name() + " ";
    }
    return names;
  }

  void CheckTarget(const std::string& what, const Box& b, engine::Vec3 world, const Shape& s, int order,
                   bool worldTarget) {
    std::ostringstream where;
    where << what << " on " << s.name << " at " << this->world().clock().time() << " s";
    EXPECT_FALSE(b.behind) << where.str() << ": behind the camera";
    EXPECT_GE(b.x0, -0.5f) << where.str() << ": off the left edge";
    EXPECT_GE(b.y0, -0.5f) << where.str() << ": off the bottom edge";
    EXPECT_LE(b.x1, s.width + 0.5f) << where.str() << ": off the right edge";
    EXPECT_LE(b.y1, s.height + 0.5f) << where.str() << ": off the top edge";
    EXPECT_GE(std::min(b.x1 - b.x0, b.y1 - b.y0), kMinCss * s.ratio - 0.5f) << where.str() << ": too small";
    if (worldTarget) {
      EXPECT_FALSE(Fogged(world)) << where.str() << ": behind the fog";
    }
    const std::string cover = CoveredBy(b.centre(), s, order);
    EXPECT_TRUE(cover.empty()) << where.str() << ": under " << cover;
  }

  // Every tap target of this moment, on every screen shape.
  void CheckTappables() {
    for (const Shape& s : kShapes) {
      engine::Screen::Of(world()).SetSize(s.width, s.height);
      const auto fit = engine::CanvasPlacement::Fit({720, 1280}, {float(s.width), float(s.height)});
      for (auto& button : world().FindObjectsOfType<engine::Button>()) {
        auto& go = button->gameObject();
        if (!go.activeInHierarchy() || !button->isActiveAndEnabled() || !button->IsInteractable()) continue;
        if (engine::GroupAlpha(go) < 0.99f) continue;  // still fading in: not offered yet
        auto rt = go.GetComponent<engine::RectTransform>();
        engine::Ref<engine::Canvas> canvas;
        for (auto* o = &go.transform(); o; o = o->parent())
          if (auto c = o->gameObject().GetComponent<engine::Canvas>()) canvas = c;
        if (!rt || !canvas) continue;
        const engine::Rect r = rt->rect();
        Box b;
        const engine::Vec2 lo = fit.ToScreen({r.x, r.y}), hi = fit.ToScreen({r.x + r.width, r.y + r.height});
        b.Add({lo.x, lo.y, 1}), b.Add({hi.x, hi.y, 1});
        CheckTarget("button " + go.name(), b, {}, s, canvas->sortingOrder, false);
      }
      auto check = [&](engine::GameObject& go, const std::string& what) {
        auto box = go.GetComponent<engine::BoxCollider>();
        ASSERT_TRUE(box) << what;
        const Box b = Project(go.transform(), box->center, box->size * 0.5f);
        CheckTarget(what, b, go.transform().TransformPoint(box->center), s, -1000, true);
      };
      for (auto& item : world().FindObjectsOfType<game::FlavorBottleItem>()) {
        auto body = item->GetComponent<engine::Rigidbody>();
        // A bottle counts once it stands still where the player sees it (rising or sinking it is
        // still on its way).
        if (!item->IsEnable || !item->gameObject().activeInHierarchy() || (body && body->velocity().Length() > 0))
          continue;
        check(item->gameObject(), item->gameObject().name());
      }
      for (auto& spray : world().FindObjectsOfType<game::PerfumeSprayController>())
        if (spray->IsEnable && spray->gameObject().activeInHierarchy()) check(spray->gameObject(), "the perfume");
    }
    ++checked_;
  }

  // A point and its surroundings (a head, a ring box) inside the picture on every screen shape.
  void CheckInFrame(const char* what, const engine::Transform& t, engine::Vec3 half) {
    for (const Shape& s : kShapes) {
      engine::Screen::Of(world()).SetSize(s.width, s.height);
      const Box b = Project(t, {0, 0, 0}, half);
      const bool inside = !b.behind && b.x0 >= 0 && b.y0 >= 0 && b.x1 <= s.width && b.y1 <= s.height;
      EXPECT_TRUE(inside) << what << " (" << t.gameObject().name() << ") out of frame on " << s.name << " at "
                          << world().clock().time() << " s: x " << b.x0 << ".." << b.x1 << ", y " << b.y0
                          << ".." << b.y1;
    }
    ++framed_;
  }

  // `settled`: the men have walked in and knelt (they enter from beyond the picture's edges).
  void CheckEnding(bool success, bool settled) {
    for (const char* name : {"Woman", "Man1", "Man2"}) {
      if ((!success || !settled) && std::string(name) != "Woman") continue;
      auto root = world().FindByName(name);
      ASSERT_TRUE(root) << name;
      auto* face = root->transform().Find("Face");
      ASSERT_NE(face, nullptr) << name;
      CheckInFrame("a head", *face, {0.1f, 0.12f, 0.1f});
      if (std::string(name) != "Woman") {
        auto* box = root->transform().Find("RingBox");
        ASSERT_NE(box, nullptr) << name;
        CheckInFrame("a ring box", *box, {0.05f, 0.05f, 0.05f});
      }
    }
  }

  // Plays `levels` levels with `policy`, checking every 20th frame.
  void PlayAndCheck(AutoplayPolicy policy, int levels) {
    Play(policy);
    int frame = 0;
    EveryFrame([&] {
      if (++frame % 20 != 0) return;
      const std::size_t ended = endings().size();
      const bool screenUp = screenShows().size() >= ended && ended > 0;
      if (ended > 0 && !screenUp) {
        // The ending plays: wait for the camera's 0.8 s move to the end view first.
        const double since = world().clock().realTime() - endings().back().real;
        if (since > 1.0) CheckEnding(endings().back().success, since > 3.2);
        return;
      }
      CheckTappables();
      // After the last spray she reacts, seen from the spray view: her head stays in frame.
      for (auto& spray : world().FindObjectsOfType<game::PerfumeSprayController>())
        if (spray->gameObject().activeInHierarchy() && !spray->armed() && spray->positionIndex() > 0)
          CheckInFrame("her head", *world().FindByName("Woman")->transform().Find("Face"), {0.1f, 0.12f, 0.1f});
    });
    ASSERT_TRUE(RunUntil([&] { return static_cast<int>(starts().size()) > levels; }));
    EveryFrame({});
    EXPECT_GT(checked_, 50);
    EXPECT_GE(framed_, 5);
    EXPECT_EQ(Errors(), 0) << FirstError();
  }

  int checked_ = 0, framed_ = 0;
};

TEST_F(Framing, EveryTapTargetAndTheSuccessEndingsAreInFrameOnEveryScreen) {
  PlayAndCheck(AutoplayPolicy::Success, 2);  // the arm spray with a label pick, then the chest spray
}

TEST_F(Framing, TheFailReactionKeepsHerHeadInFrame) { PlayAndCheck(AutoplayPolicy::Fail, 1); }

}  // namespace
}  // namespace wholelevel_test
