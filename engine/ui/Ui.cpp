/*
 * Works out where interface elements lie, cuts label text into styled runs, runs button listeners
 * and turns pointer presses into handler calls. Rectangles are computed on demand by recursing up
 * the parents, with the lookups cached against the world's scene version; the layout code writes
 * anchors, pivot, size and position into child rectangles, which the next query picks up. A
 * pointer press casts a ray, finds handlers at or above the hit object and remembers the click
 * target; the following release notifies that target, casts again and clicks only if both agree.
 * Press and release therefore have to arrive in that order on the same UiEvents object.
 */
#include "engine/ui/Ui.h"

#include <algorithm>
#include <cstdlib>

#include "engine/content/ContentLibrary.h"
#include "engine/core/Services.h"
#include "engine/core/World.h"
#include "engine/services/Audio.h"

namespace engine {

// The smaller of the two ratios wins, so the whole reference area stays visible and the spare
// space is split evenly. A 720 x 1280 reference on a 1080 x 2400 screen gives ratios 1.5 and
// 1.875, so scale is 1.5, offsetX 0 and offsetY (2400 - 1920) / 2 = 240.
CanvasPlacement CanvasPlacement::Fit(Vec2 reference, Vec2 screen) {
  // Sizes are raised to at least 1 so that a zero-sized window or reference neither divides by
  // zero here nor yields scale 0, by which ToCanvas divides.
  const float w = std::max(screen.x, 1.0f), h = std::max(screen.y, 1.0f);
  const float rw = std::max(reference.x, 1.0f), rh = std::max(reference.y, 1.0f);
  CanvasPlacement fit;
  fit.scale = std::min(w / rw, h / rh);
  fit.offsetX = (w - rw * fit.scale) * 0.5f;
  fit.offsetY = (h - rh * fit.scale) * 0.5f;
  return fit;
}


// ---------------------------------------------------------------- groups and canvases

float GroupAlpha(const GameObject& go) {
  // Alphas multiply from the object itself up to the root: a group at 0.5 inside another at 0.5
  // shows at 0.25. With no group on the way the result is 1.
  float a = 1;
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* g = t->gameObject().FindComponent<CanvasGroup>()) a *= g->alpha;
  return a;
}

// One group that is not interactable, on the object or anywhere above it, is enough to switch it
// off; a group lower down cannot turn it on again.
bool GroupInteractable(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* g = t->gameObject().FindComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

bool GroupBlocksRaycasts(const GameObject& go) {
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* g = t->gameObject().FindComponent<CanvasGroup>(); g && !g->blocksRaycasts) return false;
  return true;
}

Ref<Canvas> CanvasOf(const GameObject& go) { return go.GetComponentInParent<Canvas>(); }

// ---------------------------------------------------------------- rectangles

void RectTransform::SetOffsetMin(Vec2 v) {
  // The opposite corner is read before any field changes, because it is derived from the size and
  // position about to be overwritten. With pivot 0.5, position 0 and size 100 the edges are -50
  // and 50; moving the lower one to -20 gives size 70 and position 15, and the upper edge is still
  // 50.
  Vec2 max = offsetMax();
  sizeDelta = {max.x - v.x, max.y - v.y};
  anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 min = offsetMin();
  sizeDelta = {v.x - min.x, v.y - min.y};
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

// The cached raw pointers are used only while the scene version is unchanged, so any change to
// parents or components has to raise that version. The initial version of all ones makes the first
// call do the lookup.
const RectTransform::Links& RectTransform::links() const {
  const std::uint64_t version = world().sceneVersion();
  if (links_.version == version) return links_;
  Links l;
  l.version = version;
  l.ownCanvas = gameObject().FindComponent<Canvas>();
  if (Transform* p = transform().parent()) {
    l.hasParent = true;
    l.parentRect = p->gameObject().FindComponent<RectTransform>();
    if (!l.parentRect) l.parentCanvas = p->gameObject().FindComponent<Canvas>();
  }
  links_ = l;
  return links_;
}

// Only the direct parent is consulted, its rectangle before its canvas. A parent with neither ends
// the chain, and the object's own canvas or the default area is used instead.
Rect RectTransform::parentRect() const {
  const Links& l = links();
  if (l.parentRect) return l.parentRect->rect();
  if (l.parentCanvas) return l.parentCanvas->rect();
  if (l.ownCanvas) return l.ownCanvas->rect();
  return {0, 0, 720, 1280};
}

Rect RectTransform::rect() const {
  // A canvas's own object spans the whole canvas, unless it is laid out inside another
  // rectangle: at the root, and under scene objects that are no rectangles (a level's panels).
  if (const Links& l = links(); l.ownCanvas && !l.parentRect) return l.ownCanvas->rect();
  // Recurses through parentRect up to a canvas or the default area. For a parent 720 wide, anchors
  // 0 and 1, pivot 0.5, position 0 and sizeDelta.x -40, the width is 680, the pivot lies at 360
  // and the left edge at 20.
  Rect p = parentRect();
  float ax0 = p.x + p.width * anchorMin.x, ax1 = p.x + p.width * anchorMax.x;
  float ay0 = p.y + p.height * anchorMin.y, ay1 = p.y + p.height * anchorMax.y;
  float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
  float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

// ---------------------------------------------------------------- layout

void LayoutGroup::VisitFields(FieldVisitor& v) {
  // The enum travels as a string, and is taken back from it only when reading. Any text other than
  // "Grid" reads as Horizontal.
  std::string k = kind == Kind::Grid ? "Grid" : "Horizontal";
  v("kind", k);
  if (v.mode() == FieldVisitor::Mode::Read) kind = k == "Grid" ? Kind::Grid : Kind::Horizontal;
  v("spacing", spacing);
  v("cellSize", cellSize);
  v("paddingLeft", paddingLeft);
  v("paddingTop", paddingTop);
  v("columns", columns);
  v("centre", centre);
}

void LayoutGroup::Apply() {
  auto* self = gameObject().FindComponent<RectTransform>();
  Rect area = self ? self->rect() : Rect{0, 0, 720, 1280};
  // The list holds raw pointers, so it must be rebuilt before use whenever the scene version has
  // moved on. Children that are inactive or have no RectTransform take up no cell.
  if (const std::uint64_t version = world().sceneVersion(); cellsAt_ != version) {
    cells_.clear();
    for (Transform* c : transform().children())
      if (c->gameObject().activeSelf())
        if (auto* r = c->gameObject().FindComponent<RectTransform>()) cells_.push_back(r);
    cellsAt_ = version;
  }
  auto each = [&](auto&& visit) {
    for (RectTransform* r : cells_) visit(*r);
  };
  const int count = static_cast<int>(cells_.size());
  // Leaving early also keeps perRow from being 0 in the horizontal case, which would divide by
  // zero below.
  if (count == 0) return;
  // A row of n cells has n - 1 gaps, hence the one extra spacing added to the width. A 720 wide
  // area with cells of 100, spacing 10 and no padding gives 730 / 110, so 6 cells; at least one is
  // placed however narrow the area.
  int perRow =
      kind == Kind::Horizontal ? count
      : columns > 0
          ? columns
          : std::max(1, static_cast<int>((area.width - paddingLeft + spacing) / (cellSize.x + spacing)));
  // Rounds up: 7 cells at 3 per row make 3 rows.
  int rowCount = (count + perRow - 1) / perRow;
  int i = 0;
  each([&](RectTransform& r) {
    int row = i / perRow, col = i % perRow;
    ++i;
    // The last row may be short, and is centred by its own width: with 7 cells at 3 per row it
    // holds 1.
    int inRow = std::min(perRow, count - row * perRow);
    float rowWidth = inRow * cellSize.x + (inRow - 1) * spacing;
    float left = centre ? (area.width - rowWidth) / 2 : paddingLeft;
    float blockHeight = rowCount * cellSize.y + (rowCount - 1) * spacing;
    // With y pointing up, this is the upper edge of the block. Two rows of 100 with spacing 10 in
    // a height of 1280 form a block of 210 whose top is at 745, putting the row centres at 695 and
    // 585.
    float top = centre ? (area.height + blockHeight) / 2 : area.height - paddingTop;
    // Anchored at the bottom left of the container, pivot at the cell's centre.
    r.anchorMin = r.anchorMax = {0, 0};
    // Pivot, size, anchors and position are overwritten on every Apply, so values set on a child
    // by other code do not last.
    r.pivot = {0.5f, 0.5f};
    r.sizeDelta = cellSize;
    r.anchoredPosition = {left + col * (cellSize.x + spacing) + cellSize.x / 2,
                          top - row * (cellSize.y + spacing) - cellSize.y / 2};
  });
}

// ---------------------------------------------------------------- rich text

namespace {
bool ParseColour(const std::string& s, Color& out) {
  // Everything is checked before conversion, since strtol would quietly stop at a bad digit. On
  // failure out is left untouched, and the caller shows the tag as text.
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  auto byte = [&](std::size_t at) {
    return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
  };
  // "#ff8000" becomes red 1, green 128 / 255 (about 0.5), blue 0 and, having no fourth pair, alpha
  // 1.
  out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  return true;
}
}  // namespace

std::vector<RichTextLabel::Run> RichTextLabel::Runs() const {
  std::vector<Run> runs;
  // The label's own colour sits at the bottom of the stack and is never popped, so back() is valid
  // throughout.
  std::vector<Color> colours{color};
  // A depth count rather than a flag, so nested <b> tags need as many closings. A bold label
  // starts at 1, which lets a lone </b> turn bold off for the text after it.
  int bold = this->bold ? 1 : 0;
  std::string current;
  // Must run before the style changes, because the collected text belongs to the old style. Empty
  // runs are dropped, so "<b></b>" yields nothing.
  auto flush = [&] {
    if (!current.empty()) runs.push_back({current, colours.back(), bold > 0});
    current.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      std::size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string tag = text.substr(i + 1, close - i - 1);
        Color c;
        bool known = true;
        if (tag == "b") {
          flush();
          ++bold;
        } else if (tag == "/b" && bold > 0) {
          flush();
          --bold;
        } else if (tag.rfind("color=", 0) == 0 && ParseColour(tag.substr(6), c)) {
          flush();
          colours.push_back(c);
        } else if (tag == "/color" && colours.size() > 1) {
          flush();
          colours.pop_back();
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // For an unrecognised tag only the '<' is taken as text and scanning resumes right after it,
    // so in "<<b>" the second bracket still opens a bold tag.
    current += text[i++];
  }
  flush();
  return runs;
}

std::string RichTextLabel::PlainText() const {
  std::string out;
  for (auto& r : Runs()) out += r.text;
  return out;
}

// ---------------------------------------------------------------- buttons

void ButtonClickedEvent::Invoke() const {
  // Listeners bound in content run before those added at run time. An entry that was not filled in
  // by the codec's Read may have no call, and calling an empty std::function would throw.
  for (auto& p : persistent)
    if (p.call) p.call();
  runtime_.Invoke();
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupInteractable(gameObject());
}

void Button::OnPointerClick() {
  // Checked here as well, so a direct call on a disabled button makes neither sound nor event.
  if (!IsInteractable()) return;
  // Every button clicks audibly (when the player has the sound on).
  PlaySound(world(), Sound::Click);
  onClick.Invoke();
}

void Button::VisitFields(FieldVisitor& v) {
  v("interactable", interactable);
  v("onClick", onClick.persistent);
}

// Checks the shape first, then resolves object, method and component, each under its own path so
// an error points at the key at fault. The code relies on Fail not returning: method is
// dereferenced further down.
void FieldCodec<PersistentCall>::Read(FieldContext& ctx, const Json& j, PersistentCall& v) {
  if (!j.is_object() || !j.contains("target") || !j.contains("component") || !j.contains("method"))
    ctx.Fail("expected {\"target\": path, \"component\": name, \"method\": name}");
  for (const char* key : {"target", "component", "method"})
    if (!j[key].is_string()) {
      PathScope scope(ctx, key);
      ctx.Fail("expected a string");
    }
  v.target = j["target"].get<std::string>();
  v.component = j["component"].get<std::string>();
  v.method = j["method"].get<std::string>();
  GameObject* go;
  {
    PathScope scope(ctx, "target");
    go = field_detail::ReadObjectPath(ctx, j["target"]);
  }
  const TypeRegistry& types = ctx.library() ? ctx.library()->types() : TypeRegistry::Global();
  const TypeRegistry::Method* method = types.FindMethod(v.component, v.method);
  if (!method) {
    PathScope scope(ctx, "method");
    ctx.Fail("no method '" + v.method + "' of " + v.component + " can be bound");
  }
  // Names are compared exactly, and the loop runs on after a match, so the last of several
  // matching components is the one bound.
  Component* target = nullptr;
  for (auto& c : go->components())
    if (types.NameOf(*c) == v.component) target = c.get();
  if (!target) {
    PathScope scope(ctx, "component");
    ctx.Fail("object '" + v.target + "' has no " + v.component);
  }
  // The closure keeps a Ref and tests it at each click instead of holding a raw component pointer,
  // and it has its own copy of the method entry.
  Ref<Component> ref(target);
  TypeRegistry::Method call = *method;
  v.call = [ref, call] {
    if (ref) call(*ref.get());
  };
}

// The bound call itself is not written; Read builds it again from these three names.
Json FieldCodec<PersistentCall>::Write(FieldContext&, const PersistentCall& v) {
  return {{"target", v.target}, {"component", v.component}, {"method", v.method}};
}

// ---------------------------------------------------------------- pointer routing

UiEvents& UiEvents::Of(World& world) {
  // Created on first use and owned by the world's services. Only this function sets world_, which
  // the routing methods dereference, so instances have to be obtained here.
  auto* e = world.services().Get<UiEvents>();
  if (!e) {
    auto made = std::make_shared<UiEvents>();
    made->world_ = &world;
    world.services().Set<UiEvents>(made);
    e = made.get();
  }
  return *e;
}

Ref<Graphic> UiEvents::Raycast(Vec2 point) const {
  struct Hit {
    int order;
    int sequence;
    Ref<Graphic> graphic;
  };
  std::vector<Hit> hits;
  int sequence = 0;
  world_->Walk(false, [&](const GameObject& go) {
    // Counted before any filter, so each hit has a distinct number and the ordering below has no
    // ties.
    ++sequence;
    auto g = go.GetComponent<Graphic>();
    if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) return true;
    auto canvas = CanvasOf(go);
    if (!canvas || !canvas->isActiveAndEnabled() || !GroupBlocksRaycasts(go)) return true;
    auto r = go.GetComponent<RectTransform>();
    if (!r || !r->rect().Contains(point)) return true;
    hits.push_back({canvas->sortingOrder, sequence, g});
    return true;
  });
  if (hits.empty()) return {};
  // Higher sorting order on top; within it, later in the hierarchy on top.
  auto top = std::max_element(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  return top->graphic;
}

namespace {
// The object that handles an event of kind H for a hit: the hit object or the nearest parent
// with such a handler.
template <class H>
GameObject* HandlerObject(GameObject& hit) {
  for (Transform* t = &hit.transform(); t; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (dynamic_cast<H*>(c.get())) return &t->gameObject();
  return nullptr;
}

// The targets are collected as Refs before any handler runs, since a handler may add or remove
// components on this very object; each one is tested again just before its call.
template <class H, class F>
void Deliver(World& world, GameObject& go, F&& f) {
  std::vector<Ref<Component>> targets;
  for (auto& c : go.components())
    if (dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
  for (auto& t : targets)
    if (t) world.Guard(t.get(), "pointer", [&] { f(*dynamic_cast<H*>(t.get())); });
}
}  // namespace

bool UiEvents::PointerDown(Vec2 point) {
  auto hit = Raycast(point);
  return Press(hit ? &hit->gameObject() : nullptr);
}

bool UiEvents::PointerUp(Vec2 point) {
  // The ray is cast once the pressed button has heard of the release (its handler may move it).
  return Release([this, point]() -> GameObject* {
    auto hit = Raycast(point);
    return hit ? &hit->gameObject() : nullptr;
  });
}

void UiEvents::PressObject(GameObject& go) { Press(&go); }

void UiEvents::ReleaseOver(GameObject* over) {
  // Held as a Ref because the release handlers run before it is looked up and may destroy the
  // object.
  Ref<GameObject> ref(over);
  Release([ref] { return ref.get(); });
}

bool UiEvents::Press(GameObject* hit) {
  // Forgets an earlier press first, so a press on empty space cannot be followed by a click on the
  // old target.
  pressed_ = {};
  if (!hit) return false;
  GameObject* down = HandlerObject<PointerDownHandler>(*hit);
  if (down) Deliver<PointerDownHandler>(*world_, *down, [](PointerDownHandler& h) { h.OnPointerDown(); });
  GameObject* click = HandlerObject<PointerClickHandler>(*hit);
  // Only the click target is remembered. An object with just a down handler gets the press but no
  // matching release.
  if (click) pressed_ = Ref<GameObject>(click);
  if (!pointerEvents.Empty() && (down || click)) {
    // Named by its button where a press on the button reaches the same handlers, else by the
    // element hit itself.
    GameObject* named = click && HandlerObject<PointerDownHandler>(*click) == down ? click : down;
    // A button handling both press and click is named even when its label was hit. If a child with
    // its own down handler is hit, pressing the button would skip that child, so the hit element
    // is named.
    if (click && named != click) named = hit;
    pointerEvents.Invoke(true, named);
  }
  // True even when no handler was found: a graphic that takes rays still keeps the pointer from
  // the scene behind it.
  return true;
}

bool UiEvents::Release(const std::function<GameObject*()>& over) {
  // Taken over and cleared before handlers run, so a handler that starts a new press does not have
  // it wiped.
  Ref<GameObject> pressed = pressed_;
  pressed_ = {};
  if (pressed) Deliver<PointerUpHandler>(*world_, *pressed, [](PointerUpHandler& h) { h.OnPointerUp(); });
  GameObject* hit = over();
  GameObject* click = hit ? HandlerObject<PointerClickHandler>(*hit) : nullptr;
  // The objects compared are the click targets, not the graphics hit, so pressing a button's icon
  // and releasing on its label still clicks.
  const bool clicked = pressed && click == pressed.get();
  if (clicked)
    Deliver<PointerClickHandler>(*world_, *click, [](PointerClickHandler& h) {
      // Asked again at this point because the release handler may have disabled the element. The
      // event below reports the click target even then.
      if (h.Interactable()) h.OnPointerClick();
    });
  if (pressed && !pointerEvents.Empty()) pointerEvents.Invoke(false, clicked ? click : nullptr);
  // A release over nothing still counts as taken if the press began on a click target.
  if (!hit) return static_cast<bool>(pressed);
  return true;
}

// Looks for handlers on this object only, not its parents, and neither touches pressed_ nor raises
// pointerEvents. All three handler kinds run in pointer order, and interactability is asked again
// before the click.
bool UiEvents::ClickObject(GameObject& go) {
  bool any = false;
  for (auto& c : go.components())
    if (auto* h = dynamic_cast<PointerClickHandler*>(c.get())) any = any || h->Interactable();
  if (!any) return false;
  Deliver<PointerDownHandler>(*world_, go, [](PointerDownHandler& h) { h.OnPointerDown(); });
  Deliver<PointerUpHandler>(*world_, go, [](PointerUpHandler& h) { h.OnPointerUp(); });
  Deliver<PointerClickHandler>(*world_, go, [](PointerClickHandler& h) {
    if (h.Interactable()) h.OnPointerClick();
  });
  return true;
}

// ---------------------------------------------------------------- tweens

namespace {
// The accessors cast an untyped pointer straight back to CanvasGroup, so the tween target has to
// be passed as exactly that type; kGraphicAlpha needs a Graphic in the same way.
const TweenProperty kGroupAlpha{[](void* t, const float* v) { static_cast<CanvasGroup*>(t)->alpha = v[0]; },
                                [](void* t, float* v) { v[0] = static_cast<CanvasGroup*>(t)->alpha; }, 1,
                                false, [](void* t) { return &static_cast<CanvasGroup*>(t)->alpha; }};
const TweenProperty kGraphicAlpha{[](void* t, const float* v) { static_cast<Graphic*>(t)->color.a = v[0]; },
                                  [](void* t, float* v) { v[0] = static_cast<Graphic*>(t)->color.a; }, 1,
                                  false, [](void* t) { return &static_cast<Graphic*>(t)->color.a; }};
}  // namespace

Tween UiTweens::Fade(CanvasGroup& group, float alpha, float duration) {
  return group.world().tweens().Create(kGroupAlpha, &group, &group, &alpha, duration);
}

Tween UiTweens::Fade(Graphic& graphic, float alpha, float duration) {
  return graphic.world().tweens().Create(kGraphicAlpha, &graphic, &graphic, &alpha, duration);
}

void RegisterUiTypes(TypeRegistry& r) {
  r.RegisterComponent<Canvas>("Canvas");
  r.RegisterComponent<CanvasGroup>("CanvasGroup");
  r.RegisterComponent<RectTransform>("RectTransform");
  r.RegisterComponent<LayoutGroup>("LayoutGroup");
  r.RegisterComponent<Image>("Image");
  r.RegisterComponent<RichTextLabel>("RichTextLabel");
  r.RegisterComponent<Button>("Button");
}

}  // namespace engine
