#include "engine/animation/SkinnedMeshTweens.h"

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace engine {

Tween SkinnedMeshTweens::BlendShapeWeight(SkinnedMeshRenderer& renderer, int index, float to,
                                          float duration) {
  // The renderer owns the tween: once it is gone, the tween ends without a message. The getter
  // and setter hold it by a plain pointer, which std::function keeps without an allocation.
  SkinnedMeshRenderer* r = &renderer;
  return renderer.world().tweens().To([r, index] { return r->GetBlendShapeWeight(index); },
                                      [r, index](float w) { r->SetBlendShapeWeight(index, w); }, to, duration,
                                      &renderer);
}

}  // namespace engine
