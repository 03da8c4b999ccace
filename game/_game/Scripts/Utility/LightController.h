#pragma once
// The shop's light, which casts the fluid's shadows.
// STAND-IN: the shadow-map component comes with the fluid; until then it keeps the list of
// fluid renderers it is given.

#include <vector>

#include "Common/Runtime/Scripts/SceneSingleton.h"
#include "engine/fluid/FluidParticleRenderer.h"

namespace game {

class LightController : public engine::Behaviour {
 public:
  inline static engine::Ref<LightController> Instance;

  void SubscribeFluidRenderer(engine::Ref<engine::FluidParticleRenderer> renderer) { _renderers.push_back(renderer); }
  void ResetRendererList() { _renderers.clear(); }
  const std::vector<engine::Ref<engine::FluidParticleRenderer>>& renderers() const { return _renderers; }

 protected:
  void Awake() override { RegisterSceneSingleton(Instance, this, SingletonVariant::Error); }

 private:
  std::vector<engine::Ref<engine::FluidParticleRenderer>> _renderers;
};

}  // namespace game
