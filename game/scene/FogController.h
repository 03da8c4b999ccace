#pragma once
// The full-screen fog sprite: invisible from the first frame, faded in and out on request.
// A scene singleton (warning variant) whose duplicate still runs the rest of its creation step.

#include "core/SceneSingleton.h"
#include "engine/render/RenderData.h"

namespace game {

class FogController : public engine::Behaviour {
 public:
  inline static engine::Ref<FogController> Instance;

  // Fades the sprite's alpha to `alpha` over 1 s (default ease). A fade already running is not
  // stopped; the newer one, created later, has the last word in each frame.
  void SetAlpha(float alpha);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::SpriteRenderer> _spriteRenderer;
};

}  // namespace game
