// The interface renderer on small interfaces built in code, drawn into framebuffers of several
// shapes and read back: rectangles land where the layout says, canvases stack by sorting
// order, canvas groups fade, only what is active and enabled draws, sprites and nine slices,
// text, the pointer's answer, and the window-to-canvas mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/core/World.h"
#include "engine/ui/Ui.h"
#include "interface_render/GlTestSupport.h"
#include "interface_render/PreviewSupport.h"
#include "render/ui/InterfaceRenderer.h"

namespace {

using interface_render_test::Framebuffer;
using interface_render_test::Pixels;
using interface_render_test::SharedContext;

const engine::Color kBackground{0.1f, 0.2f, 0.3f, 1};
// kBackground in bytes, rounded: 0.1 * 255 = 25.5 gives 26, 0.2 gives 51 and 0.3 gives 76.5, so
// 77. Change both together.
const Pixels::Rgb kBackgroundRgb{26, 51, 77};

// The tolerance applies to each channel by itself, which absorbs rounding in blending and in the
// 8-bit framebuffer.
bool Near(Pixels::Rgb a, Pixels::Rgb b, int tolerance = 4) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}
Pixels::Rgb Rgb(engine::Color c) {
  return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
          static_cast<int>(std::lround(c.b * 255))};
}
// `c` at alpha `a` over the background.
Pixels::Rgb Over(engine::Color c, float a) {
  // Straight source-over blending. For {1, 0.8, 0.2} at alpha 0.25 red is 0.25 + 0.1 * 0.75 =
  // 0.325, and the whole result is (83, 89, 70).
  return Rgb({c.r * a + kBackground.r * (1 - a), c.g * a + kBackground.g * (1 - a),
              c.b * a + kBackground.b * (1 - a), 1});
}
std::string Show(Pixels::Rgb p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// Each test gets a fresh world and renderer, while the GL context is shared by the whole program.
// Tests build objects with the Make helpers, call Render for a picture and compare single pixels,
// converting canvas units to window pixels with the renderer's own mapping.
class InterfaceRendering : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& gl = SharedContext();
    // A fatal failure in SetUp keeps the test body from running, so no test uses a null renderer_.
    // The check comes before the renderer is built because that needs a current context.
    ASSERT_TRUE(gl.ok) << "no GL context under the offscreen driver: " << gl.error;
    renderer_ = std::make_unique<render::InterfaceRenderer>();
  }

  // The canvas is a root object, since no parent is passed. Its order among the roots therefore
  // follows the order of these calls, which the sorting test relies on for ties.
  engine::GameObject& MakeCanvas(const std::string& name, int order) {
    auto& go = world_.CreateObject(name);
    go.AddComponent<engine::Canvas>().sortingOrder = order;
    go.AddComponent<engine::RectTransform>();
    return go;
  }
  // A box at a rectangle in canvas units (bottom-left corner and size).
  engine::GameObject& MakeBox(engine::GameObject& parent, const std::string& name, engine::Rect r,
                              std::optional<engine::Color> colour = engine::Color{1, 1, 1, 1}) {
    auto& go = world_.CreateObject(name, &parent.transform());
    auto& rt = go.AddComponent<engine::RectTransform>();
    // With both anchors and the pivot at the bottom-left, anchoredPosition is the box's lower left
    // corner measured from the parent's, and sizeDelta is its plain size. A box inside another box
    // is thus placed relative to that one, not to the canvas.
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {r.x, r.y};
    rt.sizeDelta = {r.width, r.height};
    // Passing nullopt gives a box that takes part in layout but has no Image, as wanted for
    // labels, groups and plain parents.
    if (colour) go.AddComponent<engine::Image>().color = *colour;
    return go;
  }
  engine::GameObject& MakeLabel(engine::GameObject& parent, engine::Rect r, const std::string& text,
                                float size, const std::string& alignment = "center") {
    auto& go = MakeBox(parent, "Label", r, std::nullopt);
    auto& label = go.AddComponent<engine::RichTextLabel>();
    label.text = text;
    label.fontSize = size;
    label.alignment = alignment;
    label.color = {1, 1, 1, 1};
    return go;
  }

  // Draws the world as it stands into a new framebuffer of the given size. Begin has to come
  // first, since it binds the framebuffer and sets the viewport that Draw renders into, and the
  // pixels are copied out before the framebuffer is destroyed on return.
  Pixels Render(int width, int height) {
    Framebuffer fb(width, height);
    fb.Begin(kBackground);
    renderer_->Draw(world_, width, height);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return {width, height, fb.Read()};
  }

  // The pixel just inside (inset > 0) or outside (inset < 0) a canvas rectangle's corners and
  // edge midpoints, in a framebuffer of this size.
  static std::vector<engine::Vec2> Probes(engine::Rect r, int width, int height, float inset) {
    auto at = [&](float x, float y) { return render::WindowPointFromCanvas({x, y}, width, height); };
    // Window y grows downwards, so the rectangle's top edge, r.y + r.height, gives the smaller
    // window y.
    const engine::Vec2 a = at(r.x, r.y + r.height), b = at(r.x + r.width, r.y);  // top-left, bottom-right
    // The far edges get a further -1 below because they are exclusive. For x from 100 to 300 at
    // scale 1, an inset of 1.5 probes pixels 101 and 297, both inside; -1.5 probes 98 and 300,
    // both outside.
    const float x0 = a.x + inset, x1 = b.x - inset, y0 = a.y + inset, y1 = b.y - inset;
    const float mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
    return {{x0, y0}, {x1 - 1, y0}, {x0, y1 - 1}, {x1 - 1, y1 - 1},
            {mx, y0}, {mx, y1 - 1}, {x0, my},     {x1 - 1, my}};
  }

  engine::World world_;
  std::unique_ptr<render::InterfaceRenderer> renderer_;
};

// Draws the same two boxes at several sizes, covering plain scaling as well as margins at the
// sides (1280x720) and above and below (600x1280). Probing both sides of the edges catches a box
// that is shifted or scaled wrongly by a few pixels.
TEST_F(InterfaceRendering, RectanglesLandWhereTheLayoutSaysOnEveryScreenShape) {
  auto& canvas = MakeCanvas("Canvas", 0);
  // The boxes lie far apart and away from the canvas edges, so the probes just outside one of them
  // can only meet background.
  const engine::Rect red{100, 200, 200, 100}, green{500, 1000, 150, 150};
  MakeBox(canvas, "Red", red, engine::Color{1, 0, 0, 1});
  MakeBox(canvas, "Green", green, engine::Color{0, 1, 0, 1});
  struct Case {
    int width, height;
  };
  for (const Case& c :
       {Case{720, 1280}, Case{1080, 1920}, Case{1280, 720}, Case{600, 1280}, Case{1440, 2560}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const Pixels px = Render(c.width, c.height);
    for (auto [rect, colour] :
         {std::pair{red, Pixels::Rgb{255, 0, 0}}, std::pair{green, Pixels::Rgb{0, 255, 0}}}) {
      for (engine::Vec2 p : Probes(rect, c.width, c.height, 1.5f))
        EXPECT_TRUE(Near(px.At(p), colour)) << "inside at " << p.x << "," << p.y << ": " << Show(px.At(p));
      for (engine::Vec2 p : Probes(rect, c.width, c.height, -1.5f))
        EXPECT_TRUE(Near(px.At(p), kBackgroundRgb))
            << "outside at " << p.x << "," << p.y << ": " << Show(px.At(p));
    }
  }
}

TEST_F(InterfaceRendering, FittingKeepsTheCanvasWholeAndCentred) {
  struct Case {
    int width, height;
    float scale, offsetX, offsetY;
  };
  // The scale is the smaller of the two size ratios, and the spare room is split evenly. For
  // 1280x720 that is min(1280 / 720, 720 / 1280) = 0.5625; the canvas is then 720 * 0.5625 = 405
  // pixels wide, which leaves (1280 - 405) / 2 = 437.5 on each side.
  for (const Case& c : {Case{720, 1280, 1, 0, 0}, Case{1080, 1920, 1.5f, 0, 0},
                        Case{1280, 720, 0.5625f, 437.5f, 0}, Case{720, 1600, 1, 0, 160}}) {
    const render::CanvasFit fit = render::FitCanvas(render::kReferenceResolution, c.width, c.height);
    EXPECT_FLOAT_EQ(fit.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(fit.offsetX, c.offsetX) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(fit.offsetY, c.offsetY) << c.width << "x" << c.height;
  }
}

TEST_F(InterfaceRendering, WindowPointsMapToCanvasPointsAndBack) {
  struct Case {
    int width, height;
  };
  // 333x777 brings in an uneven scale: 333 / 720 = 0.4625, so the canvas is 592 pixels high with
  // margins of 92.5 above and below.
  for (const Case& c : {Case{720, 1280}, Case{1080, 1920}, Case{1280, 720}, Case{333, 777}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    // The window's centre is the canvas's centre; y grows the other way.
    const engine::Vec2 centre = render::CanvasPointFromWindow(w / 2, h / 2, c.width, c.height);
    EXPECT_NEAR(centre.x, 360, 1e-3);
    EXPECT_NEAR(centre.y, 640, 1e-3);
    // A quarter of the way down the window is above the centre, so its canvas y has to be larger.
    const engine::Vec2 higher = render::CanvasPointFromWindow(w / 2, h / 4, c.width, c.height);
    EXPECT_GT(higher.y, centre.y);
    // Some of these points fall in the margins, such as (0, 0) at 1280x720. They must survive the
    // round trip too, so the mapping may not clamp to the canvas.
    for (engine::Vec2 window :
         {engine::Vec2{0, 0}, engine::Vec2{w * 0.3f, h * 0.9f}, engine::Vec2{w - 1, 5}}) {
      const engine::Vec2 canvas = render::CanvasPointFromWindow(window.x, window.y, c.width, c.height);
      const engine::Vec2 back = render::WindowPointFromCanvas(canvas, c.width, c.height);
      EXPECT_NEAR(back.x, window.x, 1e-3);
      EXPECT_NEAR(back.y, window.y, 1e-3);
    }
  }
  // In landscape the canvas is letterboxed: the left margin lies left of the canvas.
  EXPECT_LT(render::CanvasPointFromWindow(10, 360, 1280, 720).x, 0);
}

// Ties drawing and input together: the place where the button is seen in the framebuffer, mapped
// back to canvas units, must be the place where the event system finds it.
TEST_F(InterfaceRendering, APointerAtAButtonOnScreenClicksThatButton) {
  auto& canvas = MakeCanvas("Canvas", 0);
  const engine::Rect rect{260, 300, 200, 120};
  auto& go = MakeBox(canvas, "Button", rect);
  auto& button = go.AddComponent<engine::Button>();
  int clicks = 0;
  // The listener holds `clicks` by reference, so the counter has to stay alive as long as the
  // button can be pressed.
  button.onClick.AddListener(engine::Delegate<>([&] { ++clicks; }));
  auto& ui = engine::UiEvents::Of(world_);
  for (auto [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}, std::pair{1080, 2400}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const Pixels px = Render(width, height);
    // Find the button's pixels on screen and press at their middle, as the window would.
    const engine::Vec2 onScreen = render::WindowPointFromCanvas(rect.center(), width, height);
    // Stops here if the button is not drawn at this spot, since the clicks below would then say
    // nothing about what is on screen.
    ASSERT_TRUE(Near(px.At(onScreen), {255, 255, 255}));
    const engine::Vec2 point = render::CanvasPointFromWindow(onScreen.x, onScreen.y, width, height);
    // The counter runs on through all three window sizes, so each round compares with its own
    // starting value.
    const int before = clicks;
    EXPECT_TRUE(ui.PointerDown(point));
    EXPECT_TRUE(ui.PointerUp(point));
    EXPECT_EQ(clicks, before + 1);
    // A press just beside it misses.
    const engine::Vec2 beside = render::CanvasPointFromWindow(
        render::WindowPointFromCanvas({rect.x - 4, rect.center().y}, width, height).x, onScreen.y, width,
        height);
    EXPECT_FALSE(ui.PointerDown(beside));
    // Ends the missed press, so that nothing is left pending for the next window size. The release
    // must not count as a click either.
    ui.PointerUp(beside);
    EXPECT_EQ(clicks, before + 1);
  }
}

TEST_F(InterfaceRendering, HigherSortingOrderDrawsOnTop) {
  struct Case {
    int first, second;  // sorting orders, in hierarchy order
    bool secondOnTop;
  };
  // Equal orders fall back to hierarchy order, so with 3 and 3 the second canvas is on top. With 5
  // and 1 the order beats the hierarchy, and -2 against -1 shows that negative orders compare as
  // signed numbers.
  for (const Case& c : {Case{5, 1, false}, Case{1, 5, true}, Case{3, 3, true}, Case{-2, -1, true}}) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    engine::World* w = &world_;
    // Works on a copy of the root list, because destroying a root may change the list the loop
    // would otherwise be walking. Clearing the world keeps the previous case's canvases out of
    // this picture.
    for (auto* root : std::vector<engine::GameObject*>(w->roots().begin(), w->roots().end()))
      w->DestroyImmediate(*root);
    auto& a = MakeCanvas("A", c.first);
    MakeBox(a, "Red", {100, 100, 300, 300}, engine::Color{1, 0, 0, 1});
    auto& b = MakeCanvas("B", c.second);
    MakeBox(b, "Blue", {200, 200, 300, 300}, engine::Color{0, 0, 1, 1});
    const Pixels px = Render(720, 1280);
    // (300, 300) lies in both boxes: red covers 100 to 400 and blue 200 to 500 on both axes.
    const auto overlap = px.At(render::WindowPointFromCanvas({300, 300}, 720, 1280));
    EXPECT_TRUE(Near(overlap, c.secondOnTop ? Pixels::Rgb{0, 0, 255} : Pixels::Rgb{255, 0, 0}))
        << Show(overlap);
  }
  // Within a canvas, later siblings are drawn over earlier ones.
  for (auto* root : std::vector<engine::GameObject*>(world_.roots().begin(), world_.roots().end()))
    world_.DestroyImmediate(*root);
  auto& canvas = MakeCanvas("C", 0);
  MakeBox(canvas, "Under", {100, 100, 300, 300}, engine::Color{1, 0, 0, 1});
  MakeBox(canvas, "Over", {200, 200, 300, 300}, engine::Color{0, 1, 0, 1});
  EXPECT_TRUE(Near(Render(720, 1280).At(render::WindowPointFromCanvas({300, 300}, 720, 1280)), {0, 255, 0}));
}

// Puts a group on the canvas, on a panel without an image and on the image itself, so the product
// has to include ancestors that draw nothing as well as the image's own object.
TEST_F(InterfaceRendering, CanvasGroupAlphaMultipliesDownTheHierarchy) {
  const engine::Color colour{1, 0.8f, 0.2f, 1};
  struct Case {
    float canvasAlpha, panelAlpha, imageAlpha;  // group alphas; the image's own colour alpha is 1
    float expected;
  };
  // The 0.5, 0.5, 1 case tells multiplying from taking the smallest alpha: the product is 0.25,
  // the minimum would be 0.5. A zero at either outer level hides the image although its own group
  // is at 1.
  for (const Case& c : {Case{1, 1, 1, 1}, Case{0, 1, 1, 0}, Case{1, 0, 1, 0}, Case{0.5f, 1, 1, 0.5f},
                        Case{0.5f, 0.5f, 1, 0.25f}, Case{1, 1, 0.4f, 0.4f}}) {
    SCOPED_TRACE(std::to_string(c.canvasAlpha) + " " + std::to_string(c.panelAlpha) + " " +
                 std::to_string(c.imageAlpha));
    for (auto* root : std::vector<engine::GameObject*>(world_.roots().begin(), world_.roots().end()))
      world_.DestroyImmediate(*root);
    auto& canvas = MakeCanvas("Canvas", 0);
    canvas.AddComponent<engine::CanvasGroup>().alpha = c.canvasAlpha;
    auto& panel = MakeBox(canvas, "Panel", {100, 100, 400, 400}, std::nullopt);
    panel.AddComponent<engine::CanvasGroup>().alpha = c.panelAlpha;
    auto& image = MakeBox(panel, "Image", {150, 150, 200, 200}, colour);
    image.AddComponent<engine::CanvasGroup>().alpha = c.imageAlpha;
    // The image is laid out in the panel: it covers 250 to 450.
    const auto got = Render(720, 1280).At(render::WindowPointFromCanvas({350, 350}, 720, 1280));
    // An expected alpha of 0 reduces Over to the plain background, so hidden and faded cases share
    // one check.
    EXPECT_TRUE(Near(got, Over(colour, c.expected), 3))
        << Show(got) << " wanted " << Show(Over(colour, c.expected));
  }
}

// Switches off one thing at a time on a fresh hierarchy and looks at a pixel within the image. The
// Nothing case is the control: without it, a renderer that drew nothing at all would pass.
TEST_F(InterfaceRendering, OnlyActiveObjectsAndEnabledComponentsDraw) {
  enum class Off { Nothing, CanvasObject, CanvasComponent, ImageObject, ImageComponent, ImageParent };
  for (Off off : {Off::Nothing, Off::CanvasObject, Off::CanvasComponent, Off::ImageObject,
                  Off::ImageComponent, Off::ImageParent}) {
    SCOPED_TRACE(static_cast<int>(off));
    for (auto* root : std::vector<engine::GameObject*>(world_.roots().begin(), world_.roots().end()))
      world_.DestroyImmediate(*root);
    auto& canvas = MakeCanvas("Canvas", 0);
    // Covers the whole canvas at offset zero, so the image keeps its canvas coordinates. It has no
    // Image of its own and is there to be deactivated in the ImageParent case.
    auto& parent = MakeBox(canvas, "Parent", {0, 0, 720, 1280}, std::nullopt);
    auto& image = MakeBox(parent, "Image", {100, 100, 200, 200}, engine::Color{1, 1, 0, 1});
    if (off == Off::CanvasObject) canvas.SetActive(false);
    if (off == Off::CanvasComponent) canvas.GetComponent<engine::Canvas>()->SetEnabled(false);
    if (off == Off::ImageObject) image.SetActive(false);
    if (off == Off::ImageComponent) image.GetComponent<engine::Image>()->SetEnabled(false);
    if (off == Off::ImageParent) parent.SetActive(false);
    const auto got = Render(720, 1280).At(render::WindowPointFromCanvas({200, 200}, 720, 1280));
    EXPECT_TRUE(Near(got, off == Off::Nothing ? Pixels::Rgb{255, 255, 0} : kBackgroundRgb)) << Show(got);
  }
}

TEST_F(InterfaceRendering, SpritesAreTintedByTheSpriteAndTheImageAndPanelsKeepTheirCorners) {
  auto& canvas = MakeCanvas("Canvas", 0);
  // Makes a sprite from an image name and a tint. The image's own colour is a separate factor, so
  // the panel below is coloured through the Image and the tick through the sprite.
  auto sprite = [](const std::string& image, engine::Color tint) {
    auto s = std::make_shared<engine::Sprite>();
    s->image = image;
    s->tint = tint;
    return engine::Shared<engine::Sprite>(s);
  };
  // A wide white panel, tinted blue by the image: its middle is blue, its corners stay round
  // at their own size instead of stretching with the panel.
  auto& panel = MakeBox(canvas, "Panel", {60, 900, 600, 120}, engine::Color{0, 0, 1, 1});
  panel.GetComponent<engine::Image>()->sprite = sprite("panel-rounded", {1, 1, 1, 1});
  // The tick, tinted red by its sprite: the white mark turns red, the green disc turns dark.
  auto& tick = MakeBox(canvas, "Tick", {100, 300, 256, 256});
  tick.GetComponent<engine::Image>()->sprite = sprite("tick", {1, 0, 0, 1});
  auto& unknown = MakeBox(canvas, "Unknown", {400, 300, 200, 200});
  unknown.GetComponent<engine::Image>()->sprite = sprite("an-image-nobody-drew", {1, 1, 1, 1});
  const Pixels px = Render(720, 1280);
  interface_render_test::WritePreview("interface-sprites", px.width, px.height, px.rgba);
  auto at = [&](float x, float y) { return px.At(render::WindowPointFromCanvas({x, y}, 720, 1280)); };
  // The panel spans x 60 to 660 and y 900 to 1020. (360, 960) is its middle, (61, 901) is one unit
  // in from the bottom-left corner, and (64, 960) is four units in from the left edge.
  EXPECT_TRUE(Near(at(360, 960), {0, 0, 255}, 8)) << Show(at(360, 960));
  EXPECT_TRUE(Near(at(61, 901), kBackgroundRgb, 8)) << "the corner is round: " << Show(at(61, 901));
  // 30 points in from the left end, at mid height, is inside the panel (a stretched corner
  // of a 128-pixel image would still be transparent there).
  EXPECT_TRUE(Near(at(64, 960), {0, 0, 255}, 12)) << Show(at(64, 960));
  EXPECT_TRUE(Near(at(61, 901), kBackgroundRgb, 8));
  // The tick's corner is transparent; its disc has no green left.
  EXPECT_TRUE(Near(at(102, 554), kBackgroundRgb, 4));
  // 70 units left of the middle of the 256-unit box, on the disc beside the mark. The red tint
  // multiplies green and blue by zero. The background's green is 51, so the limit of 20 also fails
  // if the disc is missing here.
  const auto disc = at(100 + 128 - 70, 300 + 128);
  EXPECT_LT(disc.g, 20) << Show(disc);
  EXPECT_GT(disc.r, 20) << Show(disc);
  // The placeholder shows magenta.
  bool magenta = false;
  // The placeholder is 16 pixels wide and stretched over 200 units, 12.5 units a pixel, so steps
  // of 10 do not skip a column. One magenta hit is enough, as not all of its squares need be
  // magenta.
  for (float x = 400; x < 600; x += 10) {
    const auto p = at(x, 420);
    magenta = magenta || (p.r > 240 && p.g < 20 && p.b > 240);
  }
  EXPECT_TRUE(magenta);
}

// The bounding box of pixels that differ from the background, in a framebuffer region.
struct Ink {
  // The box starts inside out, so the first matching pixel sets all four bounds. With no match the
  // bounds keep these values and mean nothing; check `count` before using them.
  int count = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  double sumX = 0;
  double centreX() const { return count ? sumX / count : 0; }
};
// Collects the pixels close to `colour`, not those that merely differ from the background. The
// region is clipped to the picture and excludes x1 and y1, while the bounds in the returned Ink
// are inclusive.
Ink InkIn(const Pixels& px, int x0, int y0, int x1, int y1, Pixels::Rgb colour, int tolerance) {
  Ink ink;
  for (int y = std::max(y0, 0); y < std::min(y1, px.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, px.width); ++x)
      if (Near(px.At(x, y), colour, tolerance)) {
        ++ink.count, ink.sumX += x;
        ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

TEST_F(InterfaceRendering, LabelsDrawTheirRunsInsideTheirRectangles) {
  auto& canvas = MakeCanvas("Canvas", 0);
  MakeLabel(canvas, {60, 1000, 600, 100}, "Plain <b>bold</b> <color=#ff3030>red</color>", 48, "left");
  const Pixels px = Render(720, 1280);
  interface_render_test::WritePreview("interface-label", px.width, px.height, px.rgba);
  // The label's rectangle in pixels: y from 1280 - 1100 = 180 to 280.
  const Ink white = InkIn(px, 0, 0, 720, 1280, {255, 255, 255}, 30);
  // #ff3030 is (255, 48, 48). With a tolerance of 30 the white and red runs cannot be mixed up,
  // and thinly covered edge pixels of the glyphs count for neither.
  const Ink red = InkIn(px, 0, 0, 720, 1280, {255, 48, 48}, 30);
  // Must be fatal: an empty Ink has a huge x0 and an x1 of -1, which would pass the bounds checks
  // below.
  ASSERT_GT(white.count, 300);
  ASSERT_GT(red.count, 60);
  for (const Ink& ink : {white, red}) {
    EXPECT_GE(ink.x0, 60);
    EXPECT_LE(ink.x1, 660);
    EXPECT_GE(ink.y0, 180);
    EXPECT_LE(ink.y1, 280);
  }
  // Left aligned: it starts at the left edge; the red run comes last.
  EXPECT_LT(white.x0, 66);
  // Compares the mean x of the two runs, so it holds whatever the exact glyph widths are.
  EXPECT_GT(red.centreX(), white.centreX());
  // About 48 px type: a cap height of some 35 px.
  EXPECT_NEAR(white.y1 - white.y0, 45, 12);
}

TEST_F(InterfaceRendering, TextAnswersBoldSizeAlignmentAndWrapping) {
  struct Case {
    std::string text;
    float size;
    std::string alignment;
    float width;
  };
  // Clears the world, draws one label alone and returns its ink, so the results can be compared
  // with each other. The label's left edge is at x 40 and the window matches the canvas size, so
  // canvas x equals pixel x.
  auto measure = [&](const Case& c) {
    for (auto* root : std::vector<engine::GameObject*>(world_.roots().begin(), world_.roots().end()))
      world_.DestroyImmediate(*root);
    auto& canvas = MakeCanvas("Canvas", 0);
    MakeLabel(canvas, {40, 400, c.width, 600}, c.text, c.size, c.alignment);
    return InkIn(Render(720, 1280), 0, 0, 720, 1280, {255, 255, 255}, 40);
  };
  const Ink regular = measure({"Sillage", 60, "center", 640});
  const Ink bold = measure({"<b>Sillage</b>", 60, "center", 640});
  const Ink big = measure({"Sillage", 120, "center", 640});
  const Ink left = measure({"Sillage", 60, "left", 640});
  const Ink right = measure({"Sillage", 60, "right", 640});
  const Ink wrapped = measure({"a perfume for her and her alone", 60, "center", 300});
  EXPECT_GT(bold.count, regular.count * 1.2) << "bold strokes are heavier";
  // Twice the font size should double the ink height, within 1.8 to 2.2. The conversion to double
  // keeps this from being an integer division.
  EXPECT_NEAR(double(big.y1 - big.y0) / (regular.y1 - regular.y0), 2.0, 0.2);
  // The box runs from 40 to 680, so centred text has its middle near 360. The left and right
  // versions must then move at least 100 pixels away from that.
  EXPECT_NEAR(regular.centreX(), 40 + 320, 8);
  EXPECT_LT(left.centreX(), regular.centreX() - 100);
  EXPECT_GT(right.centreX(), regular.centreX() + 100);
  EXPECT_GE(left.x0, 40);
  EXPECT_LE(right.x1, 680);
  // Wrapped into a 300-point column: several lines, none wider than the column.
  EXPECT_GT(wrapped.y1 - wrapped.y0, 3 * (regular.y1 - regular.y0));
  EXPECT_GE(wrapped.x0, 40);
  EXPECT_LE(wrapped.x1, 340);
}

// The renderer remembers the pointer between draws, so the steps build on each other and their
// order matters. The button covers x 260 to 460, and probes just beside its left edge show whether
// it has grown or shrunk.
TEST_F(InterfaceRendering, AButtonAnswersHoverPressAndBeingOff) {
  auto& canvas = MakeCanvas("Canvas", 0);
  const engine::Rect rect{260, 600, 200, 100};
  auto& go = MakeBox(canvas, "Button", rect);
  auto& button = go.AddComponent<engine::Button>();
  auto at = [](const Pixels& px, float x, float y) {
    return px.At(render::WindowPointFromCanvas({x, y}, 720, 1280));
  };
  const Pixels idle = Render(720, 1280);
  EXPECT_TRUE(Near(at(idle, rect.x - 2, 650), kBackgroundRgb));
  // The position is in canvas units and the flag says whether the pointer is held down.
  renderer_->SetPointer(rect.center(), false);
  const Pixels hover = Render(720, 1280);
  EXPECT_TRUE(Near(at(hover, rect.x - 2, 650), {255, 255, 255})) << "a hovered button grows";
  renderer_->SetPointer(rect.center(), true);
  const Pixels pressed = Render(720, 1280);
  EXPECT_TRUE(Near(at(pressed, rect.x + 3, 650), kBackgroundRgb)) << "a pressed button shrinks";
  // 204 is 0.8 * 255: the white button is drawn at 80 per cent brightness while pressed.
  EXPECT_TRUE(Near(at(pressed, 360, 650), {204, 204, 204}, 3))
      << "and darkens: " << Show(at(pressed, 360, 650));
  renderer_->SetPointer({50, 50}, false);
  EXPECT_TRUE(Near(at(Render(720, 1280), rect.x - 2, 650), kBackgroundRgb)) << "the pointer left";
  // Removes the pointer before the button is switched off, so the grey measured next cannot come
  // from hovering or pressing.
  renderer_->ClearPointer();
  button.interactable = false;
  const auto off = at(Render(720, 1280), 360, 650);
  // White times 0.78 at half alpha over the background: red is 0.39 + 0.05 = 0.44, and the pixel
  // comes to about (112, 125, 138).
  EXPECT_TRUE(Near(off, Over({0.78f, 0.78f, 0.78f, 1}, 0.5f), 3))
      << "an unpressable button is greyed: " << Show(off);
}

TEST_F(InterfaceRendering, FullScreenPicturesBleedToTheWindowEdges) {
  auto& canvas = MakeCanvas("Canvas", 0);
  auto& background = world_.CreateObject("Background", &canvas.transform());
  auto& rt = background.AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with a zero sizeDelta make the rectangle exactly as large as its
  // parent, the canvas. That is what sets this picture apart from the box below, which has a fixed
  // size.
  rt.anchorMin = {0, 0}, rt.anchorMax = {1, 1}, rt.sizeDelta = {0, 0};
  background.AddComponent<engine::Image>().color = {0, 1, 0, 1};
  MakeBox(canvas, "Box", {0, 0, 100, 100}, engine::Color{1, 0, 0, 1});
  const Pixels px = Render(1280, 720);
  // The canvas spans x 437.5 to 842.5; the background still reaches the window's corners.
  for (auto [x, y] : {std::pair{1, 1}, std::pair{1278, 1}, std::pair{1, 718}, std::pair{1278, 718}})
    EXPECT_TRUE(Near(px.At(x, y), {0, 255, 0})) << x << "," << y << " " << Show(px.At(x, y));
  // A box at the canvas's corner does not bleed.
  EXPECT_TRUE(Near(px.At(435, 715), {0, 255, 0})) << Show(px.At(435, 715));
  // At scale 0.5625 the 100-unit box is 56.25 pixels wide, from x 437.5 to 493.75. Pixel 445 is
  // therefore inside it, while 435 is in the margin and shows only the background picture.
  EXPECT_TRUE(Near(px.At(445, 715), {255, 0, 0})) << Show(px.At(445, 715));
}

}  // namespace
