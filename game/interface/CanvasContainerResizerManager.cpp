/*
 * Keeps one on/off state and pushes it out on two occasions: to the whole list when it is set, and
 * to a single resizer when that one registers.
 */
#include "interface/CanvasContainerResizerManager.h"

#include "engine/core/World.h"

namespace game {

void CanvasContainerResizerManager::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::Silent);
  // Only lists them; each still receives the state when it registers.
  Resizers =
      engine::List<engine::Ref<CanvasContainerResizer>>(world().FindObjectsOfType<CanvasContainerResizer>());
}

void CanvasContainerResizerManager::UpdateCanvasScales(bool state) {
  _bannerEnable = state;
  // A copy, walked past any resizer that has gone without unregistering.
  const auto resizers = Resizers;
  for (const auto& resizer : resizers)
    if (resizer) resizer->UpdateCanvasScale(state);
}

void CanvasContainerResizerManager::RegisterCanvasResizer(engine::Ref<CanvasContainerResizer> resizer) {
  // Awake may have listed this resizer already, and a second entry would update it twice.
  if (!Resizers.Contains(resizer)) Resizers.Add(resizer);
  resizer->UpdateCanvasScale(_bannerEnable);
}

void CanvasContainerResizerManager::UnRegisterCanvasResizer(engine::Ref<CanvasContainerResizer> resizer) {
  Resizers.Remove(resizer);
}

}  // namespace game
