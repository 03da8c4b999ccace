#include "window/PointerRouter.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Taps.h"
#include "engine/ui/Ui.h"

namespace window {

CanvasFit CanvasFit::Of(int fbW, int fbH, engine::Vec2 reference) {
  CanvasFit f;
  const float w = static_cast<float>(std::max(fbW, 1)), h = static_cast<float>(std::max(fbH, 1));
  f.scale = std::min(w / reference.x, h / reference.y);
  f.offsetX = (w - reference.x * f.scale) * 0.5f;
  f.offsetY = (h - reference.y * f.scale) * 0.5f;
  return f;
}

engine::Vec2 CanvasFit::ToCanvas(float x, float y, int fbH) const {
  const float fromBottom = static_cast<float>(fbH) - y;
  return {(x - offsetX) / scale, (fromBottom - offsetY) / scale};
}

void PointerRouter::Down(long long pointer, float x, float y, int fbW, int fbH) {
  const engine::Vec2 canvas = CanvasFit::Of(fbW, fbH).ToCanvas(x, y, fbH);
  const engine::Vec2 screen{x, static_cast<float>(fbH) - y};
  engine::World* w = &world_;
  auto* taken = &onInterface_[pointer];
  world_.QueueInput([w, canvas, screen, taken] {
    *taken = engine::UiEvents::Of(*w).PointerDown(canvas);
    if (!*taken) engine::Taps::PointerDown(screen);
  });
}

void PointerRouter::Up(long long pointer, float x, float y, int fbW, int fbH) {
  const engine::Vec2 canvas = CanvasFit::Of(fbW, fbH).ToCanvas(x, y, fbH);
  const engine::Vec2 screen{x, static_cast<float>(fbH) - y};
  engine::World* w = &world_;
  auto* taken = &onInterface_[pointer];
  world_.QueueInput([w, canvas, screen, taken] {
    const bool wasInterface = *taken;
    *taken = false;
    if (wasInterface)
      engine::UiEvents::Of(*w).PointerUp(canvas);
    else
      engine::Taps::PointerUp(screen);
  });
}

}  // namespace window
