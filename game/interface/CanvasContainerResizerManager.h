#pragma once
// Holds the banner state of the interface containers and applies it to every registered
// CanvasContainerResizer. The state starts off; a resizer that registers later takes the current
// state at once. A scene singleton (silent variant: a second copy is destroyed quietly).

#include "core/SceneSingleton.h"
#include "engine/core/List.h"
#include "engine/core/Ref.h"
#include "interface/CanvasContainerResizer.h"

namespace game {

class CanvasContainerResizerManager : public engine::Behaviour {
 public:
  inline static engine::Ref<CanvasContainerResizerManager> Instance;

  // The registered containers, in registration order; on creation, every resizer active in the
  // scene at that moment.
  engine::List<engine::Ref<CanvasContainerResizer>> Resizers;

  // Stores the banner state and applies it to every registered container, in list order.
  void UpdateCanvasScales(bool state);
  // Adds the resizer unless it is there already, then applies the current state to it.
  void RegisterCanvasResizer(engine::Ref<CanvasContainerResizer> resizer);
  void UnRegisterCanvasResizer(engine::Ref<CanvasContainerResizer> resizer);

  bool bannerEnable() const { return _bannerEnable; }

 protected:
  void Awake() override;

 private:
  bool _bannerEnable = false;
};

}  // namespace game
