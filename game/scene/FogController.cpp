#include "scene/FogController.h"

#include "engine/render/RenderTweens.h"

namespace game {

void FogController::Awake() {
  RegisterSceneSingleton(Instance, this, SingletonVariant::Warning);
  _spriteRenderer = GetComponent<engine::SpriteRenderer>();
  // Applied in this frame's tween step, before anything is drawn.
  engine::RenderTweens::Fade(*_spriteRenderer, 0.0f, 0.0f);
}

void FogController::SetAlpha(float alpha) { engine::RenderTweens::Fade(*_spriteRenderer, alpha, 1.0f); }

}  // namespace game
