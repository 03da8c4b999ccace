#pragma once
// Pointer presses and releases from the window into the game: first to the interface (at the
// canvas point under the pointer), and only when the interface does not take them to the 3D
// scene as taps through the main camera. A pointer keeps going where its press went: a release
// after a press on a button goes to the interface even off the button, a release after a press
// in the scene goes to the scene. Everything is queued for the world's input step. Window
// positions become canvas points as the interface draws them (render::CanvasPointFromWindow).

#include <map>

namespace engine {
class World;
}

namespace window {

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
