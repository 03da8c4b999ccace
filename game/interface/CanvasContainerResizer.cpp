/*
 * Moves a container's top and bottom edges to follow a shared on/off state. Registering with the
 * manager in Start calls straight back into UpdateCanvasScale, so Awake must have fetched the rect
 * by then.
 */
#include "interface/CanvasContainerResizer.h"

#include "engine/core/Errors.h"
#include "interface/CanvasContainerResizerManager.h"

namespace game {

void CanvasContainerResizer::Awake() {
  _rect = GetComponent<engine::RectTransform>();
  if (!_rect) throw engine::NullReferenceError(DisplayText() + " needs a RectTransform on its own object");
}

void CanvasContainerResizer::Start() {
  if (!CanvasContainerResizerManager::Instance)
    throw engine::NullReferenceError(DisplayText() + " needs a CanvasContainerResizerManager in the scene");
  CanvasContainerResizerManager::Instance->RegisterCanvasResizer(engine::Ref<CanvasContainerResizer>(this));
}

void CanvasContainerResizer::OnDestroy() {
  // A manager that has gone already (the scene being torn down) holds nothing to remove.
  if (auto manager = CanvasContainerResizerManager::Instance)
    manager->UnRegisterCanvasResizer(engine::Ref<CanvasContainerResizer>(this));
}

void CanvasContainerResizer::UpdateCanvasScale(bool state) {
  engine::Vec2 max = _rect->offsetMax();
  engine::Vec2 min = _rect->offsetMin();
  // Only y changes; x is written back as read. With the default offsets, switching on leaves the
  // top at 0 and raises the bottom edge to 120.
  _rect->SetOffsetMax({max.x, state ? OffsetTop : 0.0f});
  _rect->SetOffsetMin({min.x, state ? OffsetBottom : 0.0f});
}

}  // namespace game
