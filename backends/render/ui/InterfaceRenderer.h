#pragma once
// Draws the screen interface of a world (canvases in sorting order, canvas-group alpha, images
// with their sprites and colours, buttons, rich-text labels) over the 3D scene, with the canvas
// reference area scaled to fit the framebuffer. Needs a current GL context (see render/Gl.h)
// for its whole life.
//
// State contract: Draw may change any GL state except the bound framebuffer and viewport; it
// leaves blending on (premultiplied-free straight alpha), depth test off, and the caller resets
// what its own pass needs.
//
// Fitting: a canvas's reference area (720 x 1280 points, portrait) is scaled uniformly to the
// largest size that fits the framebuffer and centred, so that nothing laid out on it is cut
// off or distorted on any screen shape. An element whose rectangle spans the whole canvas
// across an axis (a full-screen background) bleeds on that axis to the framebuffer's edges,
// its sprite cropped to keep its proportions, so that full-screen overlays cover the window.
//
// Pointers: the engine's pointer routing (engine::UiEvents) takes points in canvas units.
// The window turns its pointer positions into them with CanvasPointFromWindow, and tells the
// renderer where the pointer is (SetPointer) so that a button under it shows hover and press.

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace render {

// Where a canvas's reference area lies in a framebuffer.
struct CanvasFit {
  float scale = 1;    // framebuffer pixels per canvas point
  float offsetX = 0;  // pixels from the framebuffer's left edge to the canvas's left edge
  float offsetY = 0;  // pixels from the framebuffer's bottom edge to the canvas's bottom edge
};
inline constexpr engine::Vec2 kReferenceResolution{720, 1280};
CanvasFit FitCanvas(engine::Vec2 reference, int framebufferWidth, int framebufferHeight);

// A window position (pixels from the top-left corner, y down, in the same units as
// `width` x `height`: framebuffer pixels as window::GameWindow hands them out) to a point in
// canvas units (origin bottom-left, y up), as engine::UiEvents::PointerDown/Up take it.
// Points in the letterbox margins fall outside 0..reference and hit nothing.
engine::Vec2 CanvasPointFromWindow(float x, float y, int width, int height,
                                   engine::Vec2 reference = kReferenceResolution);
// The inverse: where a canvas point is in the window (top-left origin).
engine::Vec2 WindowPointFromCanvas(engine::Vec2 point, int width, int height,
                                   engine::Vec2 reference = kReferenceResolution);

class InterfaceRenderer {
 public:
  // Starts compiling its shaders (for the kind of context that is current), loads the font.
  InterfaceRenderer();
  ~InterfaceRenderer();
  InterfaceRenderer(const InterfaceRenderer&) = delete;
  InterfaceRenderer& operator=(const InterfaceRenderer&) = delete;

  // Waits for the shaders (Draw does it when not done yet); false when they failed (logged once):
  // the interface is then not drawn.
  bool Ready();
  void Draw(engine::World& world, int framebufferWidth, int framebufferHeight);

  // Where the pointer is, in canvas units, and whether it is pressed: the button under it is
  // drawn lighter (hover) or darker and a little smaller (pressed).
  void SetPointer(engine::Vec2 canvasPoint, bool pressed);
  void ClearPointer();

  // Uploads sprites of generated images not drawn yet until `deadline` (at least one) or the
  // next is not painted yet (art::Ready); true when all are.
  bool PreloadStep(std::chrono::steady_clock::time_point deadline);

  // False when the DejaVu fonts could not be read (labels then draw nothing; one warning).
  bool fontsLoaded() const;
  // How many draw calls the last Draw made (for tests and the frame statistics).
  int lastDrawCalls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace render
