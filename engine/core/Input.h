#pragma once
// Pointer handlers. The engine's input step routes a tap to the behaviours of the object hit,
// and a UI click to the topmost interactable element under the pointer.

namespace engine {

// Implemented by interface elements that take clicks (buttons).
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  // false when the element does not take clicks right now (not interactable).
  virtual bool Interactable() const { return true; }
  virtual void OnPointerClick() = 0;
};

}  // namespace engine
