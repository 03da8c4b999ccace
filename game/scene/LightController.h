#pragma once
// The shop's light: keeps the fluid's shadow-map component informed of the current level's
// fluid particle renderers, so that the liquid casts shadows. A scene singleton (error variant)
// whose duplicate still fetches its component.

#include <vector>

#include "core/SceneSingleton.h"
#include "engine/fluid/FluidParticleRenderer.h"
#include "engine/fluid/FluidRenderers.h"

namespace game {

class LightController : public engine::Behaviour {
 public:
  inline static engine::Ref<LightController> Instance;

  // Appends the renderer and hands the shadow-map component a new array of the whole list.
  void SubscribeFluidRenderer(engine::Ref<engine::FluidParticleRenderer> renderer);
  // Empties the list; the shadow-map component keeps its array until the next subscription.
  void ResetRendererList();

  const std::vector<engine::Ref<engine::FluidParticleRenderer>>& renderers() const {
    return _particleRenderers.items();
  }

 protected:
  void Awake() override;

 private:
  engine::List<engine::Ref<engine::FluidParticleRenderer>> _particleRenderers;
  engine::Ref<engine::FluidShadowMap> _shadowmapExposer;
};

}  // namespace game
