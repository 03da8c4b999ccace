#include "scene/LightController.h"

namespace game {

void LightController::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::Error);
  _shadowmapExposer = GetComponent<engine::FluidShadowMap>();
}

void LightController::SubscribeFluidRenderer(engine::Ref<engine::FluidParticleRenderer> renderer) {
  _particleRenderers.Add(renderer);
  _shadowmapExposer->particleRenderers = engine::FluidRendererArray(_particleRenderers.items());
}

void LightController::ResetRendererList() { _particleRenderers = {}; }

}  // namespace game
