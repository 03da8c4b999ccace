// What the player must see, on every screen shape, through whole levels played by the built-in
// player: everything that takes a tap at that moment lies inside the picture, is not behind the
// fog or under the interface, and is at least 44 CSS pixels across; during the success and fail
// endings the characters' heads and the ring boxes stay in frame. Checked from the scene's own
// geometry projected through the main camera; none of these stands behind an opaque mesh (the
// counter, a wall, a shelf or another prop), checked by rays from the camera to sample points.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "WholeLevelTestSupport.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Screen.h"
#include "game/minigames/flavour_pick/FlavorBottleItem.h"
#include "game/minigames/spraying/PerfumeSprayController.h"
#include "game/scene/FogController.h"
#include "render/Figure.h"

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

  // Where a transform places its local space in the world, as the renderer works it out.
  static render::Mat4 WorldOf(const engine::Transform& t) {
    const render::Mat4 local = render::Mat4::Trs(t.localPosition(), t.localRotation(), t.localScale());
    return t.parent() ? WorldOf(*t.parent()) * local : local;
  }

  // The inverse of an affine matrix (zero when it flattens space).
  static render::Mat4 Inverse(const render::Mat4& m) {
    const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2), d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2),
                g = m.at(2, 0), h = m.at(2, 1), k = m.at(2, 2);
    const float det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    render::Mat4 r;
    if (std::fabs(det) < 1e-12f) {
      r.m.fill(0);
      return r;
    }
    const float in[9] = {e * k - f * h, c * h - b * k, b * f - c * e, f * g - d * k, a * k - c * g,
                         c * d - a * f, d * h - e * g, b * g - a * h, a * e - b * d};
    for (int i = 0; i < 9; ++i) r.at(i / 3, i % 3) = in[i] / det;
    const engine::Vec3 t = r.TransformDirection(m.Translation());
    r.at(0, 3) = -t.x, r.at(1, 3) = -t.y, r.at(2, 3) = -t.z;
    return r;
  }

  // The figure the renderer builds for a character from its animator's pose, its face and look.
  static render::FigureOutput FigureOf(const engine::GameObject& go, const engine::Animator& animator,
                                       float* neck = nullptr) {
    render::FigureInput in;
    for (int b = 0; b < engine::kBoneCount; ++b)
      in.pose[static_cast<std::size_t>(b)] = animator.BonePose(static_cast<engine::Bone>(b));
    if (auto* face = go.transform().Find("Face"))
      if (auto smr = face->gameObject().GetComponent<engine::SkinnedMeshRenderer>(); smr && smr->mesh)
        in.neckHeight = face->localPosition().y - std::fabs(smr->mesh->size.y) * 0.5f * std::fabs(face->localScale().y);
    if (auto look = go.GetComponent<engine::FigureLook>(); look && look->outfit == "dress")
      in.style = render::FigureStyle::Dress;
    if (neck) *neck = in.neckHeight;
    if (auto camera = engine::Camera::MainOf(go.world())) in.viewer = camera->transform().position();
    return render::BuildFigure(in, WorldOf(go.transform()));
  }

  // The centre of a character's head where the renderer draws it: the face turns with the head
  // bone from the neck and is drawn larger than its mesh (as SceneRenderer places it).
  engine::Vec3 DrawnHead(const engine::GameObject& character) {
    const engine::Transform* face = character.transform().Find("Face");
    auto animator = character.GetComponent<engine::Animator>();
    if (!face || !animator) return face ? face->position() : character.transform().position();
    float neck = 0;
    const render::FigureOutput out = FigureOf(character, *animator, &neck);
    const engine::Vec3 offset = face->localPosition() - engine::Vec3{0, neck, 0};
    return out.head.TransformPoint({offset.x, offset.y * 1.3f, offset.z * 0.4f});
  }

  // What hides most of a box around `centre` with half extents `half` (in the frame of `t`) from
  // the camera: the names of opaque meshes and figure parts that a ray from the camera meets
  // before one of its sample points (its centre and eight points towards its corners), or ""
  // when the centre and at least half the points are in sight. Each mesh or part counts as its
  // own box (procedural shapes are centred on their object and `size` across), so a round shape
  // hides a little more than it draws; faces, sprites and particles hide nothing here. Meshes and
  // the figure under `own` belong to the target.
  std::string HiddenBy(const render::Mat4& t, engine::Vec3 centre, engine::Vec3 half, const engine::Transform& own) {
    struct Blocker {
      render::Mat4 toLocal;
      engine::Vec3 half;
      std::string name;
    };
    std::vector<Blocker> blockers;
    for (auto& mr : world().FindObjectsOfType<engine::MeshRenderer>()) {
      auto& go = mr->gameObject();
      if (!mr->enabled || !go.activeInHierarchy() || go.transform().IsChildOf(own)) continue;
      if (mr->material && mr->material->transparent) continue;
      auto filter = go.GetComponent<engine::MeshFilter>();
      if (!filter || !filter->mesh) continue;
      blockers.push_back({Inverse(WorldOf(go.transform())), filter->mesh->size * 0.5f, go.name()});
    }
    for (auto& animator : world().FindObjectsOfType<engine::Animator>()) {
      auto& go = animator->gameObject();
      if (!go.activeInHierarchy() || go.transform().IsChildOf(own) || !go.GetComponent<engine::FigureLook>()) continue;
      for (const render::Part& part : FigureOf(go, *animator).parts)
        blockers.push_back({Inverse(part.world), part.shape.size * 0.5f, go.name() + "'s " + part.role});
    }
    const engine::Vec3 eye = engine::Camera::MainOf(world())->transform().position();
    std::string names;
    int hidden = 0;
    bool centreHidden = false;
    for (int i = -1; i < 8; ++i) {
      engine::Vec3 local = centre;
      if (i >= 0)
        local = {centre.x + ((i & 1) ? 0.6f : -0.6f) * half.x, centre.y + ((i & 2) ? 0.6f : -0.6f) * half.y,
                 centre.z + ((i & 4) ? 0.6f : -0.6f) * half.z};
      const engine::Vec3 target = t.TransformPoint(local);
      for (const Blocker& b : blockers) {
        // The segment from the eye to the point in the blocker's own frame, against its box.
        const engine::Vec3 a = b.toLocal.TransformPoint(eye), d = b.toLocal.TransformPoint(target) - a;
        float enter = 0, leave = 1;
        const float ao[3] = {a.x, a.y, a.z}, dd[3] = {d.x, d.y, d.z}, h[3] = {b.half.x, b.half.y, b.half.z};
        for (int k = 0; k < 3 && enter <= leave; ++k) {
          if (std::fabs(dd[k]) < 1e-9f) {
            if (std::fabs(ao[k]) > std::fabs(h[k])) enter = 2;
            continue;
          }
          float t0 = (-std::fabs(h[k]) - ao[k]) / dd[k], t1 = (std::fabs(h[k]) - ao[k]) / dd[k];
          if (t0 > t1) std::swap(t0, t1);
          enter = std::max(enter, t0), leave = std::min(leave, t1);
        }
        // Met on the way (not with the eye inside it, nor only where the point itself lies).
        if (enter <= leave && enter > 1e-4f && enter < 0.98f) {
          ++hidden;
          if (i < 0) centreHidden = true;
          if (names.find(b.name + " ") == std::string::npos) names += b.name + " ";
          break;
        }
      }
    }
    return centreHidden || hidden > 4 ? names : "";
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

  // The canvas an interface object is drawn on, when it is on screen at all.
  static engine::Ref<engine::Canvas> ShownCanvasOf(const engine::GameObject& go) {
    engine::Ref<engine::Canvas> canvas;
    for (auto* o = &go.transform(); o; o = o->parent())
      if (auto c = o->gameObject().GetComponent<engine::Canvas>()) canvas = c;
    if (!canvas || !canvas->isActiveAndEnabled() || canvas->gameObject().name() == "TutorialCanvas") return {};
    return canvas;
  }

  // The visible words (instructions, titles, captions) whose rectangles meet the layout-unit
  // rectangle `lo`..`hi`, on canvases sorted above `aboveOrder`, outside `own`; as "name: text".
  std::string WordsOver(engine::Vec2 lo, engine::Vec2 hi, int aboveOrder, const engine::Transform* own = nullptr) {
    std::string names;
    for (auto& label : world().FindObjectsOfType<engine::RichTextLabel>()) {
      auto& go = label->gameObject();
      if (!go.activeInHierarchy() || !label->enabled() || label->text.empty() || label->color.a < 0.1f) continue;
      if (engine::GroupAlpha(go) < 0.1f || (own && go.transform().IsChildOf(*own))) continue;
      auto canvas = ShownCanvasOf(go);
      auto rt = go.GetComponent<engine::RectTransform>();
      if (!canvas || canvas->sortingOrder <= aboveOrder || !rt) continue;
      const engine::Rect r = rt->rect();
      if (r.x <= hi.x && r.x + r.width >= lo.x && r.y <= hi.y && r.y + r.height >= lo.y)
        names += go.name() + ": \"" + label->text + "\" ";
    }
    return names;
  }

  // The names of visible interface pictures over a screen point, on canvases sorted above
  // `aboveOrder` (the tutorial hand, which points at it on purpose, aside), and of words there on
  // those canvases and on the target's own one, outside the target `own`.
  std::string CoveredBy(engine::Vec2 pixel, const Shape& s, int aboveOrder, const engine::Transform* own) {
    const auto fit = engine::CanvasPlacement::Fit({720, 1280}, {float(s.width), float(s.height)});
    const engine::Vec2 p = fit.ToCanvas(pixel);
    std::string names = WordsOver(p, p, aboveOrder - 1, own);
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
                   bool worldTarget, const engine::Transform* own = nullptr) {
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
    const std::string cover = CoveredBy(b.centre(), s, order, own);
    EXPECT_TRUE(cover.empty()) << where.str() << ": under " << cover;
  }

  // While a mini-game is played no words lie over her drawn head, on any screen shape: the
  // player reads her face (the instruction sits clear of it).
  void CheckFaceClear() {
    auto states = game::LevelManager::Instance ? game::LevelManager::Instance->GetGamesStatesManager()
                                               : engine::Ref<game::GameStatesManager>();
    if (!states || !states->started() || states->index() >= states->miniGames().Count()) return;
    auto woman = world().FindByName("Woman");
    if (!woman || !woman->activeInHierarchy()) return;
    const engine::Vec3 head = DrawnHead(*woman), half{0.1f, 0.12f, 0.1f};
    for (const Shape& s : kShapes) {
      engine::Screen::Of(world()).SetSize(s.width, s.height);
      auto camera = engine::Camera::MainOf(world());
      Box b;
      for (int i = 0; i < 8; ++i)
        b.Add(camera->WorldToScreenPoint({head.x + ((i & 1) ? half.x : -half.x), head.y + ((i & 2) ? half.y : -half.y),
                                          head.z + ((i & 4) ? half.z : -half.z)}));
      if (b.behind) continue;
      const auto fit = engine::CanvasPlacement::Fit({720, 1280}, {float(s.width), float(s.height)});
      const std::string over = WordsOver(fit.ToCanvas({b.x0, b.y0}), fit.ToCanvas({b.x1, b.y1}), -1000);
      EXPECT_TRUE(over.empty()) << "her face on " << s.name << " at " << world().clock().time() << " s: under "
                                << over;
    }
    ++faces_;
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
        CheckTarget("button " + go.name(), b, {}, s, canvas->sortingOrder, false, &go.transform());
      }
      auto check = [&](engine::GameObject& go, const std::string& what) {
        auto box = go.GetComponent<engine::BoxCollider>();
        ASSERT_TRUE(box) << what;
        const Box b = Project(go.transform(), box->center, box->size * 0.5f);
        CheckTarget(what, b, go.transform().TransformPoint(box->center), s, -1000, true);
        if (&s == &kShapes[0]) {  // the eye does not move with the screen's shape
          const std::string by = HiddenBy(WorldOf(go.transform()), box->center, box->size * 0.5f, go.transform());
          EXPECT_TRUE(by.empty()) << what << " at " << world().clock().time() << " s: hidden behind " << by;
        }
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

  // A point where it is drawn and its surroundings (a head, a ring box) inside the picture on
  // every screen shape and not hidden. `own`: the object whose meshes and figure belong to what
  // is checked (the character, the ring box).
  void CheckInFrame(const char* what, engine::Vec3 at, engine::Vec3 half, const engine::Transform& own) {
    const std::string by = HiddenBy(render::Mat4::Translate(at), {0, 0, 0}, half, own);
    EXPECT_TRUE(by.empty()) << what << " (" << own.gameObject().name() << ") at " << world().clock().time()
                            << " s: hidden behind " << by;
    for (const Shape& s : kShapes) {
      engine::Screen::Of(world()).SetSize(s.width, s.height);
      Box b;
      auto camera = engine::Camera::MainOf(world());
      for (int i = 0; i < 8; ++i)
        b.Add(camera->WorldToScreenPoint({at.x + ((i & 1) ? half.x : -half.x), at.y + ((i & 2) ? half.y : -half.y),
                                          at.z + ((i & 4) ? half.z : -half.z)}));
      const bool inside = !b.behind && b.x0 >= 0 && b.y0 >= 0 && b.x1 <= s.width && b.y1 <= s.height;
      EXPECT_TRUE(inside) << what << " (" << own.gameObject().name() << ") out of frame on " << s.name << " at "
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
      CheckInFrame("a head", DrawnHead(*root), {0.1f, 0.12f, 0.1f}, root->transform());
      if (std::string(name) != "Woman") {
        auto* box = root->transform().Find("RingBox");
        ASSERT_NE(box, nullptr) << name;
        CheckInFrame("a ring box", box->position(), {0.05f, 0.05f, 0.05f}, root->transform());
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
      if (ended < starts().size()) CheckFaceClear();  // the level's own mini-games, not its result
      // After the last spray she reacts, seen from the spray view: her head stays in frame.
      for (auto& spray : world().FindObjectsOfType<game::PerfumeSprayController>())
        if (spray->gameObject().activeInHierarchy() && !spray->armed() && spray->positionIndex() > 0)
          if (auto woman = world().FindByName("Woman"))
            CheckInFrame("her head", DrawnHead(*woman), {0.1f, 0.12f, 0.1f}, woman->transform());
    });
    ASSERT_TRUE(RunUntil([&] { return static_cast<int>(starts().size()) > levels; }));
    EveryFrame({});
    EXPECT_GT(checked_, 50);
    EXPECT_GE(framed_, 5);
    EXPECT_GT(faces_, 50);
    EXPECT_EQ(Errors(), 0) << FirstError();
  }

  int checked_ = 0, framed_ = 0, faces_ = 0;
};

TEST_F(Framing, EveryTapTargetAndTheSuccessEndingsAreInFrameOnEveryScreen) {
  PlayAndCheck(AutoplayPolicy::Success, 2);  // the arm spray with a label pick, then the chest spray
}

TEST_F(Framing, TheFailReactionKeepsHerHeadInFrame) { PlayAndCheck(AutoplayPolicy::Fail, 1); }

}  // namespace
}  // namespace wholelevel_test
