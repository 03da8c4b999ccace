#pragma once
// The screen interface: canvases, canvas groups, layout rectangles, images, buttons and
// rich-text labels, and the routing of pointer events to the topmost interactable element.
//
// Layout units: a canvas lays out a reference area (720 x 1280 by default) with the origin at
// the bottom left and y up; the window scales it to fit the screen. Rectangles follow the usual
// anchor model: a rectangle's anchors are fractions of its parent rectangle, its pivot a fraction
// of itself, `anchoredPosition` the pivot's offset from the anchor point and `sizeDelta` the size
// beyond the anchors' span.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/content/Field.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/Delegate.h"
#include "engine/core/Input.h"
#include "engine/core/List.h"
#include "engine/render/RenderData.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  Vec2 center() const { return {x + width / 2, y + height / 2}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Pointer press and release on an element (buttons, the button bounce).
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown() = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp() = 0;
};

// Where a canvas's reference area lies on a screen: scaled uniformly to the largest size that
// fits and centred (what the interface renderer draws and the pointer routing assumes). Screen
// points are pixels from the bottom-left corner, as Screen.h and Camera use them.
struct CanvasPlacement {
  float scale = 1;    // pixels per layout unit
  float offsetX = 0;  // pixels from the screen's left edge to the canvas's left edge
  float offsetY = 0;  // pixels from the screen's bottom edge to the canvas's bottom edge
  static CanvasPlacement Fit(Vec2 reference, Vec2 screen);
  Vec2 ToScreen(Vec2 canvasPoint) const { return {offsetX + canvasPoint.x * scale, offsetY + canvasPoint.y * scale}; }
  Vec2 ToCanvas(Vec2 pixel) const { return {(pixel.x - offsetX) / scale, (pixel.y - offsetY) / scale}; }
};

class Canvas : public Behaviour {
 public:
  // The layout area a canvas has unless its content says otherwise.
  static constexpr Vec2 kReferenceResolution{720, 1280};
  int sortingOrder = 0;
  Vec2 referenceResolution = kReferenceResolution;
  // The canvas's own area in layout units.
  Rect rect() const { return {0, 0, referenceResolution.x, referenceResolution.y}; }
  void VisitFields(FieldVisitor& v) override {
    // The designer's enabled flag is applied while the object is built, before any creation
    // step, so a panel that disables its canvas in its own creation step keeps it disabled.
    bool on = enabled();
    v("enabled", on);
    if (v.mode() == FieldVisitor::Mode::Read) SetEnabled(on);
    v("sortingOrder", sortingOrder);
    v("referenceResolution", referenceResolution);
  }
};

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  void VisitFields(FieldVisitor& v) override {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100, 100};

  // Edges relative to the anchors: lower-left and upper-right corners.
  Vec2 offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
  }
  Vec2 offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // The rectangle in layout units of its canvas (the parent rectangle's, or the canvas's own).
  Rect rect() const;
  // The rectangle it is laid out in.
  Rect parentRect() const;

  void VisitFields(FieldVisitor& v) override {
    v("anchorMin", anchorMin);
    v("anchorMax", anchorMax);
    v("pivot", pivot);
    v("anchoredPosition", anchoredPosition);
    v("sizeDelta", sizeDelta);
  }

 private:
  // The canvas and rectangles this one is laid out against, looked up again only when the
  // scene has changed (rectangles are asked for every frame, up their whole chain).
  struct Links {
    std::uint64_t version = ~std::uint64_t{0};
    bool hasParent = false;
    const Canvas* ownCanvas = nullptr;         // on this object
    const RectTransform* parentRect = nullptr;  // on the parent object
    const Canvas* parentCanvas = nullptr;       // on the parent object
  };
  const Links& links() const;
  mutable Links links_;
};

// Lays its active children out in a row (horizontal) or in rows of cells (grid), from the top
// left, each frame.
class LayoutGroup : public Behaviour {
 public:
  enum class Kind { Horizontal, Grid };
  Kind kind = Kind::Horizontal;
  float spacing = 10;
  Vec2 cellSize{100, 100};
  float paddingLeft = 0, paddingTop = 0;
  // Grid: how many cells a row holds (0: as many as fit).
  int columns = 0;
  bool centre = true;
  void Apply();
  void VisitFields(FieldVisitor& v) override;

 protected:
  void Update() override { Apply(); }

 private:
  // The active children's rectangles in order, listed again only when the scene has changed;
  // the list keeps its storage, so laying out allocates nothing.
  std::uint64_t cellsAt_ = ~std::uint64_t{0};
  std::vector<RectTransform*> cells_;
};

class Graphic : public Behaviour {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  void VisitFields(FieldVisitor& v) override {
    v("color", color);
    v("raycastTarget", raycastTarget);
  }
};

class Image : public Graphic {
 public:
  Shared<Sprite> sprite;
  void VisitFields(FieldVisitor& v) override {
    Graphic::VisitFields(v);
    v("sprite", sprite);
  }
};

// A label with <color=#rrggbb[aa]>...</color> and <b>...</b> tags.
class RichTextLabel : public Graphic {
 public:
  std::string text;
  float fontSize = 48;
  std::string alignment = "center";  // left, center, right
  // Every run starts bold (tags still apply within it).
  bool bold = false;
  // A ring of this colour drawn round each letter; none while its alpha is 0.
  Color outlineColor{0, 0, 0, 0};
  struct Run {
    std::string text;
    Color color;
    bool bold;
  };
  // The text cut into runs of one style; unknown or unbalanced tags are shown as text.
  std::vector<Run> Runs() const;
  // The text without tags.
  std::string PlainText() const;
  RichTextLabel() { raycastTarget = false; }
  void VisitFields(FieldVisitor& v) override {
    Graphic::VisitFields(v);
    v("text", text);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("bold", bold);
    v("outlineColor", outlineColor);
  }
};

// A click listener bound in content: a method of a component, by name.
// In content: {"target": "Canvas/Confetti", "component": "ConfettiUiController", "method": "Play"}.
struct PersistentCall {
  std::string target, component, method;
  std::function<void()> call;
};

template <>
struct FieldCodec<PersistentCall> {
  static void Read(FieldContext& ctx, const Json& j, PersistentCall& v);
  static Json Write(FieldContext& ctx, const PersistentCall& v);
};

// The click event of a button: listeners bound in content stay; listeners added at run time
// can be removed as a set.
class ButtonClickedEvent {
 public:
  void AddListener(Delegate<> listener) { runtime_.Add(std::move(listener)); }
  void RemoveListener(const Delegate<>& listener) { runtime_.Remove(listener); }
  void RemoveAllListeners() { runtime_.Clear(); }
  void Invoke() const;
  std::size_t RuntimeCount() const { return runtime_.Count(); }
  List<PersistentCall> persistent;

 private:
  Event<> runtime_;
};

class Button : public Behaviour,
               public PointerClickHandler,
               public PointerDownHandler,
               public PointerUpHandler {
 public:
  bool interactable = true;
  ButtonClickedEvent onClick;
  // Interactable itself and in every canvas group above it, and active.
  bool IsInteractable() const;
  bool Interactable() const override { return IsInteractable(); }
  void OnPointerClick() override;
  void OnPointerDown() override {}
  void OnPointerUp() override {}
  void VisitFields(FieldVisitor& v) override;
};

// Routes pointer events to the interface (one per world, in World::services()).
class UiEvents {
 public:
  static UiEvents& Of(World& world);
  // The topmost graphic under a point in layout units that takes rays, or none.
  Ref<Graphic> Raycast(Vec2 point) const;
  // Press, release and click at a point; true when the interface took the pointer (so it
  // must not reach the 3D scene).
  bool PointerDown(Vec2 point);
  bool PointerUp(Vec2 point);
  // Press, release and click on an object's button directly (the headless runner's click).
  // Returns false when it has no interactable click handler.
  bool ClickObject(GameObject& go);
  // A press on `go` as a pointer over it would make, and a release over `over` (null: over
  // nothing, so no click); the headless runner's press and release, run in the input step.
  void PressObject(GameObject& go);
  void ReleaseOver(GameObject* over);

  // Every pointer press that reached a handler and every release that ended one, as they are
  // handled: (true, the object a press went to: PressObject on it does the same) and (false,
  // the object clicked, or null when the release was not over the pressed button).
  Event<bool, GameObject*> pointerEvents;

 private:
  bool Press(GameObject* hit);
  // `over` names what the release is over once the pressed button has heard of it.
  bool Release(const std::function<GameObject*()>& over);
  World* world_ = nullptr;
  Ref<GameObject> pressed_;
};

// Effective alpha, interactable and ray blocking of the canvas groups above an object.
float GroupAlpha(const GameObject& go);
bool GroupInteractable(const GameObject& go);
bool GroupBlocksRaycasts(const GameObject& go);
// The canvas an element belongs to (nearest above it, itself included).
Ref<Canvas> CanvasOf(const GameObject& go);

struct UiTweens {
  static Tween Fade(CanvasGroup& group, float alpha, float duration);
  static Tween Fade(Graphic& graphic, float alpha, float duration);
};

// Registers the interface components, and the methods content may bind to buttons.
void RegisterUiTypes(TypeRegistry& registry);

}  // namespace engine
