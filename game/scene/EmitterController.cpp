/*
 * Adjusts the colour, particle size and parent of one fluid emitter.
 */
#include "scene/EmitterController.h"

#include "engine/core/GameObject.h"

namespace game {

void EmitterController::FetchRenderer() {
  if (!_particleRenderer) _particleRenderer = GetComponent<engine::FluidParticleRenderer>();
}

void EmitterController::Awake() { FetchRenderer(); }

void EmitterController::SetColor(engine::Color color) {
  // Fetching here as well lets the colour be set before Awake has run.
  FetchRenderer();
  _particleRenderer->particleColor = color;
}

void EmitterController::SetParent(engine::Ref<engine::Transform> parent) {
  engine::Transform* target = parent.get_unchecked() ? &*parent : nullptr;
  // Keeping the world position means the emitter does not jump when its parent changes.
  transform().SetParent(target, /*worldPositionStays=*/true);
}

void EmitterController::DecreaseParticleRadius() { _particleRenderer->radiusScale -= DecreaseValue; }

}  // namespace game
