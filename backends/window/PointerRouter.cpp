/*
 * Queues presses and releases for the world: the interface is offered a press first, Taps gets
 * what it does not take, and the release follows the same side.
 */
#include "window/PointerRouter.h"

#include "engine/core/World.h"
#include "engine/physics/Taps.h"
#include "engine/ui/Ui.h"
#include "render/ui/InterfaceRenderer.h"

namespace window {

void PointerRouter::Down(long long pointer, float x, float y, int fbW, int fbH) {
  const engine::Vec2 canvas = render::CanvasPointFromWindow(x, y, fbW, fbH);
  // Taps gets y counted from the bottom: in a height of 1280, y 100 becomes 1180.
  const engine::Vec2 screen{x, static_cast<float>(fbH) - y};
  engine::World* w = &world_;
  auto* taken = &onInterface_[pointer];
  world_.QueueInput([w, canvas, screen, taken] {
    *taken = engine::UiEvents::Of(*w).PointerDown(canvas);
    if (!*taken) engine::Taps::PointerDown(screen);
  });
}

void PointerRouter::Up(long long pointer, float x, float y, int fbW, int fbH) {
  const engine::Vec2 canvas = render::CanvasPointFromWindow(x, y, fbW, fbH);
  const engine::Vec2 screen{x, static_cast<float>(fbH) - y};
  engine::World* w = &world_;
  auto* taken = &onInterface_[pointer];
  world_.QueueInput([w, canvas, screen, taken] {
    // Read inside the queued work because the Down that sets it is queued too.
    const bool wasInterface = *taken;
    *taken = false;
    if (wasInterface)
      engine::UiEvents::Of(*w).PointerUp(canvas);
    else
      engine::Taps::PointerUp(screen);
  });
}

}  // namespace window
