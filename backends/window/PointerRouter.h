#pragma once
// Pointer presses and releases from the window into the game: first to the interface (at the
// canvas point under the pointer), and only when the interface does not take them to the 3D
// scene as taps through the main camera. A pointer keeps going where its press went: a release
// after a press on a button goes to the interface even off the button, a release after a press
// in the scene goes to the scene. Everything is queued for the world's input step.

#include <map>

#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace window {

// The canvas reference area (layout units, origin bottom-left, y up) fitted into a framebuffer:
// scaled uniformly to fit and centred.
struct CanvasFit {
  float scale = 1, offsetX = 0, offsetY = 0;
  static CanvasFit Of(int framebufferWidth, int framebufferHeight, engine::Vec2 reference = {720, 1280});
  // A framebuffer pixel (from the top-left) in layout units.
  engine::Vec2 ToCanvas(float x, float y, int framebufferHeight) const;
};

class PointerRouter {
 public:
  explicit PointerRouter(engine::World& world) : world_(world) {}

  // Positions in framebuffer pixels from the top-left.
  void Down(long long pointer, float x, float y, int framebufferWidth, int framebufferHeight);
  void Up(long long pointer, float x, float y, int framebufferWidth, int framebufferHeight);

 private:
  engine::World& world_;
  // Per pointer: whether the interface took its press (set in the input step).
  std::map<long long, bool> onInterface_;
};

}  // namespace window
