#pragma once
// The size of the screen in pixels, one per world (kept in World::services()). Screen
// coordinates have their origin at the bottom-left corner, x to the right and y up; a backend
// whose window counts y downwards flips it before handing a point to the engine.

namespace engine {

class World;

class Screen {
 public:
  static constexpr int kDefaultWidth = 720;
  static constexpr int kDefaultHeight = 1280;

  // The world's screen, created with the default portrait size on first use.
  static Screen& Of(World& world);
  // The screen of World::Current().
  static Screen& Current();

  int width() const { return width_; }
  int height() const { return height_; }
  // Sizes below one pixel are taken as one, so that the aspect ratio stays finite.
  void SetSize(int width, int height);
  float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

 private:
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
};

}  // namespace engine
