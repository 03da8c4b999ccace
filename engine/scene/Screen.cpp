/*
 * Finds or creates a world's screen among its services, and stores its size.
 */
#include "engine/scene/Screen.h"

#include <algorithm>
#include <memory>

#include "engine/core/Services.h"
#include "engine/core/World.h"

namespace engine {

Screen& Screen::Of(World& world) {
  if (Screen* s = world.services().Get<Screen>()) return *s;
  auto s = std::make_shared<Screen>();
  world.services().Set<Screen>(s);
  return *s;
}

Screen& Screen::Current() { return Of(World::Current()); }

void Screen::SetSize(int width, int height) {
  // SetSize(0, 0) stores 1 by 1, which gives an aspect of 1.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

}  // namespace engine
